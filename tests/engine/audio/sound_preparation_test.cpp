// SPDX-License-Identifier: MIT
// A sound bank read and rendered beside the caller: the same bank, samples and messages as
// loading it in place, and a preparation that is never taken or taken twice.
#include "engine/audio/sound_preparation.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data/resources.hpp"

namespace engine {
namespace {

constexpr int kRate = 8000;

const char* kBank = R"({"sounds": {
  "beep": {"volume": 0.5, "layers": [{"frequency": 500, "hold": 0.1, "release": 0.05}]},
  "hiss": {"layers": [{"wave": "noise", "filter": "highpass", "cutoff": 2000}]}
}})";

class SoundPreparationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(_dir / "assets" / "audio");
    Resources::setAssetsDirectory(_dir / "assets");
  }
  void TearDown() override {
    Resources::setAssetsDirectory("assets");
    std::filesystem::remove_all(_dir);
  }
  void write(const std::string& relative, const std::string& text) {
    std::ofstream(_dir / "assets" / relative) << text;
  }

 private:
  std::filesystem::path _dir =
      std::filesystem::temp_directory_path() / ("hr-sound-preparation-" + std::to_string(getpid()));
};

TEST_F(SoundPreparationTest, GivesTheBankAndTheSamplesALoadInPlaceGives) {
  write("audio/sounds.json", kBank);
  SoundPreparation prepared("audio/sounds", kRate);
  SoundPreparation::Result r = prepared.take();
  ASSERT_TRUE(r.bank) << r.error;
  EXPECT_TRUE(r.error.empty());

  std::string error;
  auto inPlace = SoundBank::load("audio/sounds", error);
  ASSERT_TRUE(inPlace) << error;
  ASSERT_EQ(r.bank->sounds().size(), 2u);
  EXPECT_EQ(r.bank->sounds()[0].name, "beep");
  EXPECT_EQ(r.bank->sounds()[0].volume, 0.5f);
  RenderedSounds expected;
  ASSERT_TRUE(renderSounds(*inPlace, kRate, expected, error)) << error;
  EXPECT_EQ(r.sounds.sampleRate, kRate);
  EXPECT_EQ(r.sounds.samples, expected.samples);

  // Handed over once.
  SoundPreparation::Result again = prepared.take();
  EXPECT_FALSE(again.bank);
  EXPECT_TRUE(again.sounds.samples.empty());

  // Without the render (an audio that renders on demand), the same bank and no samples.
  SoundPreparation parsedOnly("audio/sounds", kRate, false);
  SoundPreparation::Result bankOnly = parsedOnly.take();
  ASSERT_TRUE(bankOnly.bank) << bankOnly.error;
  EXPECT_EQ(bankOnly.bank->sounds().size(), 2u);
  EXPECT_TRUE(bankOnly.sounds.samples.empty());
}

TEST_F(SoundPreparationTest, SaysWhatIsWrongInTheWordsOfALoadInPlace) {
  struct Case {
    const char* name;
    const char* text;  // null: no file
    int rate;
  };
  const Case cases[] = {
      {"no file", nullptr, kRate},
      {"not JSON", "{", kRate},
      {"a silent sound", R"({"sounds": {"a": {"layers": [{"gain": 0}]}}})", kRate},
      {"a rate no sound can be made at", kBank, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Resources::assetsDirectory() / "audio/sounds.json");
    if (c.text) write("audio/sounds.json", c.text);
    SoundBank::clearCache();
    SoundPreparation prepared("audio/sounds", c.rate);
    SoundPreparation::Result r = prepared.take();
    EXPECT_FALSE(r.bank);
    EXPECT_TRUE(r.sounds.samples.empty());

    std::string error;
    auto inPlace = SoundBank::load("audio/sounds", error);
    if (inPlace) {
      RenderedSounds ignored;
      EXPECT_FALSE(renderSounds(*inPlace, c.rate, ignored, error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(r.error, error);
  }
}

TEST_F(SoundPreparationTest, OneNeverTakenIsWaitedForWhenItGoes) {
  write("audio/sounds.json", kBank);
  // Gone at once, while its thread may still be rendering: it must not outlive the object.
  for (int i = 0; i < 8; ++i) SoundPreparation prepared("audio/sounds", kRate);
  SoundPreparation last("audio/sounds", kRate);
  EXPECT_TRUE(last.take().bank);
}

}  // namespace
}  // namespace engine
