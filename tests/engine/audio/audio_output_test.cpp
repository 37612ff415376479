// SPDX-License-Identifier: MIT
// The sound device opened beside the game: sounds asked for while it opens are held and
// heard whole once it does, a device that does not open (or opens at another rate) leaves
// the null output and one line saying why, and closing waits for an opening under way.
#include "engine/audio/audio_output.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

#include "engine/audio/audio.hpp"
#include "tests/engine/platform/platform_test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace engine {
namespace {

using test::EventCapture;
using test::LogCapture;

constexpr int kRate = 8000;

// A device that keeps what it pulls (mono) and says when it is closed or destroyed.
struct DeviceRecord {
  std::vector<float> heard;
  std::atomic<bool> started{false};
  std::atomic<bool> closed{false};
  std::atomic<bool> destroyed{false};
};

class RecordingDevice final : public AudioOutput {
 public:
  RecordingDevice(DeviceRecord& record, int rate) : _record(record), _rate(rate) {}
  ~RecordingDevice() override { _record.destroyed = true; }
  std::string name() const override { return "recording"; }
  int sampleRate() const override { return _rate; }
  int channels() const override { return 1; }
  void start(Mixer& mixer) override {
    _mixer = &mixer;
    _record.started = true;
  }
  void close() override {
    _mixer = nullptr;
    _record.closed = true;
  }
  void advance(double seconds) override {
    if (!_mixer) return;
    std::vector<float> piece(static_cast<size_t>(std::lround(seconds * _rate)));
    _mixer->render(piece.data(), piece.size());
    _record.heard.insert(_record.heard.end(), piece.begin(), piece.end());
  }

 private:
  DeviceRecord& _record;
  int _rate;
  Mixer* _mixer = nullptr;
};

// An opening that waits until the test lets it finish, then gives a recording device at
// `rate`, or none (with `failure` as the reason) when `rate` is 0.
struct GatedOpening {
  std::promise<void> gate;
  DeviceRecord record;

  DeferredAudioOutput::Opener opener(int rate, std::string failure = {}) {
    std::shared_future<void> open = gate.get_future().share();
    return [this, open, rate, failure](std::string& error) -> std::unique_ptr<AudioOutput> {
      open.wait();
      if (rate == 0) {
        error = failure;
        return nullptr;
      }
      return std::make_unique<RecordingDevice>(record, rate);
    };
  }
};

std::shared_ptr<SoundBank> beepBank() {
  std::string error;
  auto b = SoundBank::parse(
      R"({"sounds": {"beep": {"layers": [{"frequency": 500, "hold": 0.1, "release": 0.05}]}}})",
      "bank", error);
  EXPECT_TRUE(b) << error;
  return b;
}

// Frames from the first to the last clearly audible sample.
size_t audibleFrames(const std::vector<float>& s) {
  auto loud = [](float v) { return std::abs(v) > 0.05f; };
  auto first = std::find_if(s.begin(), s.end(), loud);
  auto last = std::find_if(s.rbegin(), s.rend(), loud);
  return first == s.end() ? 0 : static_cast<size_t>(s.rend() - last - (first - s.begin()));
}

// Frames of the game go on until the opening has been taken (a bounded wait, not a timing).
void advanceUntilSettled(Audio& audio, const DeferredAudioOutput& output) {
  for (int i = 0; i < 5000 && output.state() == DeferredAudioOutput::State::Opening; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    audio.advance(0.0);
  }
  ASSERT_NE(output.state(), DeferredAudioOutput::State::Opening) << "the opening never ended";
}

TEST(DeferredAudioOutput, SoundsPlayedWhileTheDeviceOpensAreHeardWholeOnceItDoes) {
  GatedOpening opening;
  auto owned = std::make_unique<DeferredAudioOutput>(opening.opener(kRate), kRate, 1);
  DeferredAudioOutput& output = *owned;
  Audio audio(std::move(owned));
  std::string error;
  ASSERT_TRUE(audio.load(*beepBank(), error)) << error;
  EXPECT_EQ(output.name(), "sound device (opening)");

  EXPECT_TRUE(output.opening());
  EventCapture sounds("sound");
  EventCapture logged("log");
  LogCapture log;
  ASSERT_TRUE(audio.play("beep"));
  EXPECT_EQ(sounds.lines().size(), 1u) << "the event log hears it when it is asked for";
  // Frames pass while the device is still opening, longer than the sound lasts: it waits.
  for (int i = 0; i < 30; ++i) audio.advance(1.0 / 60.0);
  EXPECT_EQ(audio.mixer().activeVoices(), 1);
  EXPECT_FALSE(opening.record.started);

  opening.gate.set_value();
  advanceUntilSettled(audio, output);
  EXPECT_EQ(output.state(), DeferredAudioOutput::State::Device);
  EXPECT_FALSE(output.opening());
  EXPECT_EQ(output.name(), "recording");
  audio.advance(0.3);
  const std::vector<float>& clip = audio.samples("beep");
  ASSERT_FALSE(clip.empty());
  ASSERT_GE(opening.record.heard.size(), clip.size());
  // From its first sample, as if it had been played the moment the device opened.
  EXPECT_NEAR(opening.record.heard[1], clip[1], 1e-6f);
  EXPECT_EQ(audibleFrames(opening.record.heard), audibleFrames(clip));
  EXPECT_EQ(audio.mixer().activeVoices(), 0);
  // Said once, and kept out of the event log: the moment it opened is the machine's.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].message,
            "Audio: the sound device has opened; sounds play through the recording output");
  EXPECT_TRUE(logged.lines().empty());
  audio.advance(1.0);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(DeferredAudioOutput, WithoutADeviceTheNullOutputTakesOverAndOneLineSaysWhy) {
  struct Case {
    const char* name;
    int rate;  // of the device that opens; 0 for none
    const char* reason;
  };
  const Case cases[] = {
      {"no device", 0, "Audio: no sound device (no server answered); sounds are recorded only"},
      {"a device at another rate", 44100,
       "Audio: no sound device (it opened at 44100 Hz, 1 channels instead of 8000 Hz, 1 channels); "
       "sounds are recorded only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GatedOpening opening;
    auto owned = std::make_unique<DeferredAudioOutput>(opening.opener(c.rate, "no server answered"),
                                                       kRate, 1);
    DeferredAudioOutput& output = *owned;
    Audio audio(std::move(owned));
    std::string error;
    ASSERT_TRUE(audio.load(*beepBank(), error)) << error;
    LogCapture log;
    ASSERT_TRUE(audio.play("beep"));
    audio.advance(1.0);
    EXPECT_EQ(audio.mixer().activeVoices(), 1) << "held while the opening is under way";

    opening.gate.set_value();
    advanceUntilSettled(audio, output);
    EXPECT_EQ(output.state(), DeferredAudioOutput::State::None);
    EXPECT_EQ(output.name(), "null");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message, c.reason);
    // The null output renders real time: the held sound ends when it would have been heard.
    audio.advance(0.1);
    EXPECT_EQ(audio.mixer().activeVoices(), 1);
    audio.advance(0.1);
    EXPECT_EQ(audio.mixer().activeVoices(), 0);
    EXPECT_TRUE(opening.record.heard.empty());
    if (c.rate) {
      EXPECT_TRUE(opening.record.closed && opening.record.destroyed);
    }
    audio.advance(1.0);
    EXPECT_EQ(log.lines().size(), 1u) << "said once";
  }
}

TEST(DeferredAudioOutput, ClosingWhileTheDeviceOpensWaitsForItAndClosesItUnheard) {
  GatedOpening opening;
  auto audio = std::make_unique<Audio>(
      std::make_unique<DeferredAudioOutput>(opening.opener(kRate), kRate, 1));
  std::string error;
  ASSERT_TRUE(audio->load(*beepBank(), error)) << error;
  ASSERT_TRUE(audio->play("beep"));
  // The opening finishes only after the audio has begun to go.
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    opening.gate.set_value();
  });
  audio.reset();
  late.join();
  EXPECT_TRUE(opening.record.destroyed);
  EXPECT_FALSE(opening.record.started);
  EXPECT_TRUE(opening.record.heard.empty());
}

}  // namespace
}  // namespace engine
