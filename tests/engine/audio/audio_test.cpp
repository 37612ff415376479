// SPDX-License-Identifier: MIT
// The game-facing audio: named sounds to voices, the event log's "sound" line, mute, the
// stand-in without sounds, pitch steps as heard, and swapping the bank while voices play.
#include "engine/audio/audio.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/scoped_current.hpp"
#include "tests/engine/audio/capture_output.hpp"
#include "tests/engine/platform/platform_test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace engine {
namespace {

using test::EventCapture;

constexpr int kRate = 8000;

std::shared_ptr<SoundBank> bank(const char* text) {
  std::string error;
  auto b = SoundBank::parse(text, "bank", error);
  EXPECT_TRUE(b) << error;
  return b;
}

const char* kTwoSounds = R"({"sounds": {
  "beep": {"layers": [{"frequency": 500, "hold": 0.1, "release": 0.05}]},
  "climb": {"pitchSteps": [0, 12], "layers": [{"frequency": 300, "attack": 0, "hold": 0.2,
            "release": 0.01}]}
}})";

// Frames from the first to the last clearly audible sample.
size_t audibleFrames(const std::vector<float>& s) {
  auto loud = [](float v) { return std::abs(v) > 0.05f; };
  auto first = std::find_if(s.begin(), s.end(), loud);
  auto last = std::find_if(s.rbegin(), s.rend(), loud);
  return first == s.end() ? 0 : static_cast<size_t>(s.rend() - last - (first - s.begin()));
}

TEST(Audio, PlaysNamedSoundsAndWritesOneSoundLineForEach) {
  Audio audio(std::make_unique<NullAudioOutput>(kRate, 2));
  std::string error;
  ASSERT_TRUE(audio.load(*bank(kTwoSounds), error)) << error;
  EXPECT_EQ(audio.samples("beep").size(), static_cast<size_t>(std::ceil(0.155 * kRate)));
  EventCapture sound("sound");
  EXPECT_TRUE(audio.play("beep"));
  EXPECT_TRUE(audio.play("climb", 1));
  EXPECT_EQ(sound.lines(), (std::vector<Json>{{{"name", "beep"}}, {{"name", "climb"}}}));

  // The null output renders real time: the voices end when the sounds would have.
  audio.advance(0.1);
  EXPECT_EQ(audio.mixer().activeVoices(), 2);
  audio.advance(0.1);
  EXPECT_EQ(audio.mixer().activeVoices(), 0);
}

TEST(Audio, AnUnknownSoundPlaysNothingWritesNoLineAndIsReportedOnce) {
  Audio audio(std::make_unique<NullAudioOutput>(kRate, 2));
  std::string error;
  ASSERT_TRUE(audio.load(*bank(kTwoSounds), error));
  EventCapture sound("sound");
  test::LogCapture log;
  EXPECT_FALSE(audio.play("boop"));
  EXPECT_FALSE(audio.play("boop"));
  EXPECT_TRUE(sound.lines().empty());
  EXPECT_EQ(log.problems(),
            (std::vector<std::string>{"No sound named \"boop\" in the sound bank"}));
}

TEST(Audio, MutedItPlaysNothingAndWritesNoLine) {
  std::vector<float> heard;
  Audio audio(std::make_unique<test::CaptureOutput>(heard, kRate));
  std::string error;
  ASSERT_TRUE(audio.load(*bank(kTwoSounds), error));
  EventCapture sound("sound");
  audio.play("beep");
  audio.advance(0.02);
  audio.setMuted(true);
  EXPECT_FALSE(audio.play("beep"));
  audio.advance(0.1);
  EXPECT_EQ(sound.lines().size(), 1u);
  // Cut at the moment of muting, not left to ring out.
  const auto cut = static_cast<size_t>(0.02 * kRate);
  EXPECT_TRUE(std::all_of(heard.begin() + cut, heard.end(), [](float v) { return v == 0.0f; }));
  audio.setMuted(false);
  EXPECT_TRUE(audio.play("beep"));
  EXPECT_EQ(sound.lines().size(), 2u);
}

TEST(Audio, PitchStepsAreHeard) {
  std::vector<float> heard;
  Audio audio(std::make_unique<test::CaptureOutput>(heard, kRate));
  std::string error;
  ASSERT_TRUE(audio.load(*bank(kTwoSounds), error));
  audio.play("climb", 0);
  audio.advance(0.3);
  const size_t base = audibleFrames(heard);
  heard.clear();
  audio.play("climb", 5);  // past the last step: an octave up, as step 1
  audio.advance(0.3);
  const size_t octave = audibleFrames(heard);
  EXPECT_NEAR(static_cast<double>(octave), base / 2.0, 0.01 * kRate);
}

TEST(Audio, TheStandInWithoutSoundsStillWritesTheLines) {
  ASSERT_EQ(Audio::currentOverride(), nullptr);
  EventCapture sound("sound");
  Audio& standIn = Audio::current();
  EXPECT_TRUE(standIn.play("pickup", 3));
  standIn.setMuted(true);
  EXPECT_FALSE(standIn.play("pickup"));
  standIn.setMuted(false);
  EXPECT_EQ(sound.lines(), (std::vector<Json>{{{"name", "pickup"}}}));

  Audio mine(std::make_unique<NullAudioOutput>());
  {
    ScopedCurrent<Audio> use(mine);
    EXPECT_EQ(&Audio::current(), &mine);
  }
  EXPECT_EQ(&Audio::current(), &standIn);
}

TEST(Audio, ANewBankReplacesTheOldWhileVoicesPlay) {
  std::vector<float> heard;
  Audio audio(std::make_unique<test::CaptureOutput>(heard, kRate));
  std::string error;
  ASSERT_TRUE(audio.load(*bank(kTwoSounds), error));
  audio.play("beep");
  audio.advance(0.01);
  ASSERT_TRUE(audio.load(*bank(R"({"sounds": {"tock": {"layers": [{}]}}})"), error));
  EXPECT_FALSE(audio.has("beep"));
  EXPECT_TRUE(audio.has("tock"));
  audio.advance(0.01);
  EXPECT_EQ(audio.mixer().activeVoices(), 0) << "no voice is left reading a freed clip";
}

TEST(Audio, ABankThatCannotBeMadeAtTheOutputsRateIsRefusedByName) {
  Audio audio(std::make_unique<NullAudioOutput>(4000, 1));
  std::string error;
  EXPECT_FALSE(audio.load(*bank(kTwoSounds), error));
  EXPECT_EQ(error, "sound \"beep\": sample rate 4000 is outside 8000 to 192000 Hz");
  EXPECT_FALSE(audio.has("beep"));
  // Silent from then on, without an event or an error per sound: the load was reported.
  EventCapture sound("sound");
  test::LogCapture log;
  EXPECT_FALSE(audio.play("beep"));
  EXPECT_TRUE(sound.lines().empty());
  EXPECT_TRUE(log.problems().empty());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Sounds rendered ahead are taken as they are only when they fit the output; otherwise they
// are made again, so that a bank rendered at a guessed rate never plays at the wrong pitch.
TEST(Audio, SoundsRenderedAheadAreTakenWhenTheyFitTheOutputAndMadeAgainWhenNot) {
  auto two = bank(kTwoSounds);
  auto one = bank(R"({"sounds": {"beep": {"layers": [{"frequency": 500}]}}})");
  Audio reference(std::make_unique<NullAudioOutput>(kRate, 2));
  std::string error;
  ASSERT_TRUE(reference.load(*two, error)) << error;

  struct Case {
    const char* name;
    std::shared_ptr<SoundBank> renderedFrom;
    int rate;
  };
  const Case cases[] = {{"at the output's rate", two, kRate},
                        {"at another rate", two, 2 * kRate},
                        {"for another bank", one, kRate},
                        {"not at all", nullptr, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderedSounds ahead;
    if (c.renderedFrom) {
      ASSERT_TRUE(renderSounds(*c.renderedFrom, c.rate, ahead, error)) << error;
    }
    Audio audio(std::make_unique<NullAudioOutput>(kRate, 2));
    ASSERT_TRUE(audio.load(*two, std::move(ahead), error)) << error;
    for (const char* name : {"beep", "climb"}) {
      EXPECT_EQ(audio.samples(name), reference.samples(name)) << name;
    }
  }
}

// On demand (the browser), a bank loads without rendering: what needs no rendering (the
// rate) is refused at load as before; each sound is made at its first play (or when its
// samples are asked for), the same as rendered ahead; one that renders only silence is said
// once then and stays silent.
TEST(Audio, OnDemandEachSoundIsMadeAtItsFirstPlayAsItWouldBeAhead) {
  Audio ahead(std::make_unique<NullAudioOutput>(kRate, 2));
  std::string error;
  ASSERT_TRUE(ahead.load(*bank(kTwoSounds), error)) << error;

  Audio slow(std::make_unique<NullAudioOutput>(4000, 2));
  slow.setRenderOnDemand(true);
  EXPECT_FALSE(slow.load(*bank(kTwoSounds), error));
  EXPECT_EQ(error, "sound \"beep\": sample rate 4000 is outside 8000 to 192000 Hz");

  Audio later(std::make_unique<NullAudioOutput>(kRate, 2));
  later.setRenderOnDemand(true);
  auto withHush = SoundBank::parse(R"({"sounds": {
    "beep": {"layers": [{"frequency": 500, "hold": 0.1, "release": 0.05}]},
    "climb": {"pitchSteps": [0, 12], "layers": [{"frequency": 300, "attack": 0, "hold": 0.2,
              "release": 0.01}]},
    "hush": {"layers": [{"frequency": 300, "gain": 0}]}
  }})",
                                   "bank", error, false);
  ASSERT_TRUE(withHush) << error;
  ASSERT_TRUE(later.load(*withHush, error)) << error;
  EventCapture sound("sound");
  test::LogCapture log;
  EXPECT_TRUE(later.play("beep"));
  EXPECT_EQ(later.samples("beep"), ahead.samples("beep"));
  EXPECT_EQ(later.samples("climb"), ahead.samples("climb")) << "asking for the samples makes them";
  later.advance(0.05);
  EXPECT_EQ(later.mixer().activeVoices(), 1) << "the beep plays from its samples";

  EXPECT_FALSE(later.play("hush"));
  EXPECT_FALSE(later.play("hush"));
  EXPECT_EQ(sound.lines(), (std::vector<Json>{{{"name", "beep"}}}));
  ASSERT_EQ(log.problems().size(), 1u) << "said once";
  EXPECT_NE(log.problems()[0].find("sound \"hush\": renders silence"), std::string::npos)
      << log.problems()[0];
}

// Rendered side by side, longest first: each sound still lands in its own place.
TEST(Audio, RenderingAheadGivesEachSoundOfTheBankItsOwnSamples) {
  auto many = bank(R"({"sounds": {
    "a": {"layers": [{"frequency": 300, "hold": 0.02}]},
    "b": {"layers": [{"frequency": 400, "hold": 0.3}, {"wave": "noise", "hold": 0.2}]},
    "c": {"layers": [{"frequency": 500, "hold": 0.1}]},
    "d": {"layers": [{"frequency": 600, "hold": 0.5}]},
    "e": {"layers": [{"wave": "square", "frequency": 700, "hold": 0.05}]}
  }})");
  RenderedSounds ahead;
  std::string error;
  ASSERT_TRUE(renderSounds(*many, kRate, ahead, error)) << error;
  ASSERT_EQ(ahead.samples.size(), many->sounds().size());
  for (size_t i = 0; i < many->sounds().size(); ++i) {
    SCOPED_TRACE(many->sounds()[i].name);
    std::string reason;
    EXPECT_EQ(ahead.samples[i], synthesize(many->sounds()[i].recipe, kRate, reason));
  }
}

TEST(Audio, RenderingAheadRefusesTheBankByTheSoundThatCannotBeMade) {
  RenderedSounds ahead;
  ahead.sampleRate = 123;
  std::string error;
  EXPECT_FALSE(renderSounds(*bank(kTwoSounds), 4000, ahead, error));
  EXPECT_EQ(error, "sound \"beep\": sample rate 4000 is outside 8000 to 192000 Hz");
  EXPECT_EQ(ahead.sampleRate, 123) << "what it was given is left as it was";
}

}  // namespace
}  // namespace engine
