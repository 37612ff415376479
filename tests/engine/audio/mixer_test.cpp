// SPDX-License-Identifier: MIT
// The mixer on no device at all: the test renders it by hand, as the null output does.
// Voices that end, voices beyond the limit, mute, pitch, the command ring and the limiter.
#include "engine/audio/mixer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace engine {
namespace {

constexpr int kRate = 48000;

// A clip of one constant value: which voices are sounding can be read off the sum.
struct Dc {
  std::vector<float> samples;
  Dc(float value, size_t length) : samples(length, value) {}
  ClipView view() const { return {samples.data(), samples.size()}; }
};

std::vector<float> pull(Mixer& m, size_t frames) {
  std::vector<float> out(frames * static_cast<size_t>(m.channels()), -9.0f);
  m.render(out.data(), frames);
  return out;
}

TEST(Mixer, PlaysAClipOnEveryChannelAndFreesTheVoiceWhenItEnds) {
  Mixer m(4, kRate, 2);
  std::vector<float> ramp(100);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.005f * static_cast<float>(i);
  ASSERT_TRUE(m.play({ramp.data(), ramp.size()}, 0.5f));

  std::vector<float> out = pull(m, 60);
  EXPECT_EQ(m.activeVoices(), 1);
  for (size_t f = 0; f < 60; ++f) {
    EXPECT_FLOAT_EQ(out[2 * f], ramp[f] * 0.5f) << f;
    EXPECT_FLOAT_EQ(out[2 * f + 1], ramp[f] * 0.5f) << f;
  }
  out = pull(m, 60);
  EXPECT_EQ(m.activeVoices(), 0) << "the clip ran out inside this buffer";
  EXPECT_FLOAT_EQ(out[2 * 39], ramp[99] * 0.5f);
  for (size_t i = 2 * 40; i < out.size(); ++i) EXPECT_EQ(out[i], 0.0f) << "silence after the end";
}

TEST(Mixer, AClipEndingOnTheBuffersLastFrameFreesItsVoiceAtOnce) {
  Mixer m(2, kRate, 1);
  Dc clip(0.1f, 64);
  m.play(clip.view());
  pull(m, 64);
  EXPECT_EQ(m.activeVoices(), 0);
}

TEST(Mixer, BeyondTheVoiceLimitTheVoiceNearestItsEndGivesWay) {
  Mixer m(4, kRate, 1);
  std::vector<Dc> clips;
  for (int i = 1; i <= 6; ++i) clips.emplace_back(0.01f * static_cast<float>(i), 1000);
  // Started one buffer apart: the earliest are the nearest their end.
  for (const Dc& c : clips) {
    ASSERT_TRUE(m.play(c.view()));
    pull(m, 1);
  }
  EXPECT_EQ(m.activeVoices(), 4);
  EXPECT_NEAR(pull(m, 1)[0], 0.03f + 0.04f + 0.05f + 0.06f, 1e-6f);

  // Many at once, in one buffer: the last four queued are the ones heard.
  Mixer burst(4, kRate, 1);
  for (const Dc& c : clips) burst.play(c.view());
  EXPECT_NEAR(pull(burst, 1)[0], 0.03f + 0.04f + 0.05f + 0.06f, 1e-6f);

  // A long sound started first outlasts a short one started after it.
  Mixer mixed(2, kRate, 1);
  Dc longOne(0.1f, 10000), shortOne(0.2f, 50), newOne(0.4f, 1000);
  mixed.play(longOne.view());
  pull(mixed, 1);
  mixed.play(shortOne.view());
  pull(mixed, 1);
  mixed.play(newOne.view());
  EXPECT_NEAR(pull(mixed, 1)[0], 0.1f + 0.4f, 1e-6f);
}

TEST(Mixer, ASoundWithAVoiceLimitReplacesItsOwnVoicesOnly) {
  Mixer m(8, kRate, 1);
  Dc other(0.5f, 1000), coin(0.1f, 1000);
  m.play(other.view());
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(m.play(coin.view(), 1.0f, 1.0f, 3));
    pull(m, 1);
  }
  EXPECT_EQ(m.activeVoices(), 4) << "three coins and the other sound, with voices to spare";
  EXPECT_NEAR(pull(m, 1)[0], 0.5f + 3 * 0.1f, 1e-5f);
}

TEST(Mixer, MuteSilencesAtOnceAndRefusesNewVoicesUntilUnmuted) {
  Mixer m(4, kRate, 2);
  Dc clip(0.2f, 10000);
  m.play(clip.view());
  EXPECT_NEAR(pull(m, 8)[0], 0.2f, 1e-6f);

  m.setMuted(true);
  std::vector<float> out = pull(m, 8);
  for (float v : out) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(m.activeVoices(), 0);
  EXPECT_FALSE(m.play(clip.view())) << "muted";
  EXPECT_EQ(pull(m, 8)[0], 0.0f);

  // What was cut stays cut: unmuting does not bring the old voice back.
  m.setMuted(false);
  EXPECT_EQ(pull(m, 8)[0], 0.0f);
  EXPECT_TRUE(m.play(clip.view()));
  EXPECT_NEAR(pull(m, 8)[0], 0.2f, 1e-6f);
}

TEST(Mixer, MuteIsImmediateEvenWithAFullCommandRing) {
  Mixer m(4, kRate, 1);
  Dc clip(0.2f, 10000);
  while (m.play(clip.view())) {
  }
  m.setMuted(true);  // its stop cannot be queued
  EXPECT_EQ(pull(m, 4)[0], 0.0f);
  EXPECT_EQ(m.activeVoices(), 0);
}

TEST(Mixer, TheCommandRingRefusesPlaysBeyondItsCapacityUntilRendered) {
  Mixer m(4, kRate, 1);
  Dc clip(0.01f, 10);
  size_t accepted = 0;
  while (m.play(clip.view())) ++accepted;
  EXPECT_EQ(accepted, Mixer::kCommandCapacity - 1);
  pull(m, 1);
  EXPECT_TRUE(m.play(clip.view())) << "a render empties the ring";
}

TEST(Mixer, PitchChangesTheRateAndInterpolatesBetweenSamples) {
  std::vector<float> ramp(101);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.001f * static_cast<float>(i);
  Mixer slow(2, kRate, 1);
  slow.play({ramp.data(), ramp.size()}, 1.0f, 0.5f);
  std::vector<float> out = pull(slow, 4);
  EXPECT_NEAR(out[1], 0.0005f, 1e-7f) << "halfway between the first two samples";
  EXPECT_NEAR(out[3], 0.0015f, 1e-7f);

  Mixer fast(2, kRate, 1);
  fast.play({ramp.data(), ramp.size()}, 1.0f, 2.0f);
  pull(fast, 50);
  EXPECT_EQ(fast.activeVoices(), 1);
  pull(fast, 2);
  EXPECT_EQ(fast.activeVoices(), 0) << "an octave up ends in half the time";
}

TEST(Mixer, MasterVolumeScalesAndLoudSumsBendBelowFullScale) {
  Mixer m(8, kRate, 1);
  Dc half(0.5f, 1000);
  m.play(half.view());
  m.setMasterVolume(0.5f);
  EXPECT_NEAR(pull(m, 1)[0], 0.25f, 1e-6f);

  m.setMasterVolume(1.0f);
  m.play(half.view());
  // Two voices of 0.5 sum to full scale and are bent down; eight never pass it.
  EXPECT_NEAR(pull(m, 1)[0], 0.8f + 0.2f * std::tanh(1.0f), 1e-5f);
  for (int i = 0; i < 6; ++i) m.play(half.view());
  const float loud = pull(m, 1)[0];
  EXPECT_LE(loud, 1.0f);
  EXPECT_GT(loud, 0.99f);
  // Below the knee nothing is bent.
  Mixer quiet(2, kRate, 1);
  Dc soft(0.3f, 10);
  quiet.play(soft.view());
  quiet.play(soft.view());
  EXPECT_NEAR(pull(quiet, 1)[0], 0.6f, 1e-6f);
}

TEST(Mixer, TheGamesThreadPlaysAndMutesWhileTheAudioThreadRenders) {
  Mixer m(4, kRate, 2);
  Dc clip(0.3f, 64);
  std::atomic<bool> done{false};
  std::atomic<float> loudest{0.0f};
  std::atomic<int> buffers{0};
  std::thread device([&] {
    std::vector<float> out(2 * 32);
    while (!done.load()) {
      m.render(out.data(), 32);
      for (float v : out) loudest.store(std::max(loudest.load(), std::abs(v)));
      ++buffers;
    }
  });
  // Until the device has rendered a good many buffers among the plays (bounded, so that a
  // stalled device fails the test instead of hanging it).
  int accepted = 0;
  for (int i = 0; i < 20000 || (buffers.load() < 200 && i < 20000000); ++i) {
    accepted += m.play(clip.view(), 1.0f, 0.5f + 0.001f * static_cast<float>(i % 1000));
    if (i % 997 == 0) {
      m.setMuted(true);
      m.setMuted(false);
    }
    if (i % 100 == 0) std::this_thread::yield();
  }
  done = true;
  device.join();
  EXPECT_GT(accepted, 0);
  EXPECT_GE(buffers.load(), 200);
  EXPECT_LE(loudest.load(), 1.0f);
  // Whatever was left queued plays out and ends.
  for (int i = 0; i < 10; ++i) pull(m, 64);
  EXPECT_EQ(m.activeVoices(), 0);
}

TEST(Mixer, RefusesEmptyClipsAndNonsenseArguments) {
  Mixer m(2, kRate, 1);
  Dc clip(0.1f, 10);
  EXPECT_FALSE(m.play({}));
  EXPECT_FALSE(m.play({clip.samples.data(), 0}));
  EXPECT_FALSE(m.play(clip.view(), 1.0f, 0.0f));
  EXPECT_FALSE(m.play(clip.view(), NAN));
  EXPECT_EQ(m.activeVoices(), 0);
}

}  // namespace
}  // namespace engine
