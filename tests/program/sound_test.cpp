// SPDX-License-Identifier: MIT
// The game's sounds seen from outside, through the event log of headless runs: button
// clicks, the sound switch of the settings panel silencing them, and the setting kept
// across a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"

using nlohmann::json;

namespace {

// The first level is on screen with its main menu by then (see the game flow tests).
constexpr int kMenuFrame = 420;

// The main menu's settings button, and in its panel the sound switch and the close button.
constexpr std::pair<double, double> kSettings{0.125, 0.92};
constexpr std::pair<double, double> kSoundSwitch{0.73, 0.66};
constexpr std::pair<double, double> kClose{0.88, 0.80};

struct SoundProgramTest : ::testing::Test {
  std::string dir = program::makeTempDir();

  void TearDown() override { program::removeTree(dir); }

  static std::string tap(int frame, std::pair<double, double> at) {
    return "{\"frame\": " + std::to_string(frame) + ", \"tap\": [" + std::to_string(at.first) +
           ", " + std::to_string(at.second) + "]}";
  }

  // Runs the game headless on the same data folder each time; the sounds played, as
  // "frame:name".
  std::vector<std::string> sounds(const std::vector<std::string>& taps, int frames) {
    std::string script = "{\"events\": [";
    for (size_t i = 0; i < taps.size(); ++i) script += (i ? "," : "") + taps[i];
    program::writeFile(dir + "/script.json", script + "]}");
    const char* assets = std::getenv("HR_ASSETS");
    auto r = program::run({"--headless", "--frames", std::to_string(frames), "--data-dir",
                           dir + "/data", "--event-log", dir + "/log.jsonl", "--input-script",
                           dir + "/script.json", "--assets", assets ? assets : "assets"});
    EXPECT_EQ(r.status, 0) << r.output;
    std::vector<std::string> out;
    for (const json& e : program::readEventLog(dir + "/log.jsonl")) {
      if (e["event"] == "error") ADD_FAILURE() << e.dump();
      if (e["event"] == "sound")
        out.push_back(std::to_string(e["frame"].get<int>()) + ":" + e["name"].get<std::string>());
    }
    return out;
  }
};

TEST_F(SoundProgramTest, TheSoundSwitchSilencesClicksAndTheSettingSurvivesARestart) {
  const int f = kMenuFrame;
  // Open (heard), sound off (its own click is not), close (silent).
  EXPECT_EQ(sounds({tap(f, kSettings), tap(f + 30, kSoundSwitch), tap(f + 60, kClose)}, f + 90),
            (std::vector<std::string>{std::to_string(f + 1) + ":click"}));

  // Next start: still off; switching it on is heard, and so is what follows.
  EXPECT_EQ(sounds({tap(f, kSettings), tap(f + 30, kSoundSwitch), tap(f + 60, kClose)}, f + 90),
            (std::vector<std::string>{std::to_string(f + 31) + ":click",
                                      std::to_string(f + 61) + ":click"}));

  // And the start after that has it on from the first click.
  EXPECT_EQ(sounds({tap(f, kSettings)}, f + 30),
            (std::vector<std::string>{std::to_string(f + 1) + ":click"}));
}

// The sounds of the run itself, without the frames: what the character's moments played.
std::vector<std::string> runSounds(const std::vector<std::string>& heard) {
  std::vector<std::string> out;
  for (const std::string& h : heard) {
    const std::string name = h.substr(h.find(':') + 1);
    if (name != "click" && name != "coin") out.push_back(name);
  }
  return out;
}

TEST_F(SoundProgramTest, ARunsMomentsAreHeardInOrderAndNoneWhileSoundIsOff) {
  const int f = kMenuFrame;
  // Level 1 left alone runs through its rows of hoops to the finish in under a minute.
  const int end = f + 90 + 60 * 65;
  const std::string start = tap(f + 90, {0.5, 0.4});
  const std::vector<std::string> heard = runSounds(sounds({start}, end));
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), "pickup");
  EXPECT_EQ(heard.back(), "finish");
  EXPECT_GE(std::count(heard.begin(), heard.end(), "pickup"), 5);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "finish"), 1);
  // The moments of a run that does not fail: its pickups, the obstacles it runs into or
  // smashes, the diamonds it takes, fever, the finish.
  const std::set<std::string> moments = {"pickup", "hit", "smash", "diamond", "fever", "finish"};
  for (const std::string& name : heard) EXPECT_TRUE(moments.count(name)) << name;
  // Left alone it runs into one obstacle half way, with hoops to lose: chimes, the thud,
  // more chimes, the cheer.
  const auto hit = std::find(heard.begin(), heard.end(), "hit");
  ASSERT_NE(hit, heard.end()) << "level 1's run left alone meets an obstacle";
  EXPECT_GT(std::count(heard.begin(), hit, "pickup"), 0);
  EXPECT_GT(std::count(hit, heard.end(), "pickup"), 0);

  // Sound switched off first: the same run is silent.
  const std::vector<std::string> off = {tap(f, kSettings), tap(f + 30, kSoundSwitch),
                                        tap(f + 60, kClose), start};
  EXPECT_EQ(sounds(off, end), (std::vector<std::string>{std::to_string(f + 1) + ":click"}));
  // Still off at the next start, without touching the panel.
  EXPECT_TRUE(sounds({start}, end).empty());
  // Switched back on, the run sounds as it did.
  EXPECT_EQ(runSounds(sounds(off, end)), heard);
}

TEST_F(SoundProgramTest, AFallOffTheBridgeSighsAfterTheChimes) {
  // Held far to the right through level 1's narrow bridge, fifty metres in.
  const int f = kMenuFrame;
  std::vector<std::string> script = {
      tap(f, {0.5, 0.4}), "{\"frame\": " + std::to_string(f + 30) + ", \"down\": [0.5, 0.3]}"};
  for (int i = 1; i <= 40; ++i) {
    script.push_back("{\"frame\": " + std::to_string(f + 30 + i) + ", \"move\": [" +
                     std::to_string(0.5 + 0.45 * i / 40.0) + ", 0.3]}");
  }
  const std::vector<std::string> heard = runSounds(sounds(script, f + 1500));
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), "fail");
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "fail"), 1);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "finish"), 0);
}

TEST_F(SoundProgramTest, ABrokenSoundBankIsNamedAndTheGameRunsOnSilent) {
  const char* assets = std::getenv("HR_ASSETS");
  ASSERT_NE(assets, nullptr);
  const std::string copy = dir + "/assets";
  std::filesystem::copy(assets, copy, std::filesystem::copy_options::recursive);
  program::writeFile(copy + "/audio/sounds.json",
                     R"({"sounds": {"click": {"layers": [{"frequency": -5}]}}})");
  const std::string problem = "audio/sounds.json: sound \"click\": layer 0: \"frequency\"";

  auto validate = program::run({"--validate", copy});
  EXPECT_EQ(validate.status, 1);
  EXPECT_NE(validate.output.find(problem), std::string::npos) << validate.output;

  program::writeFile(dir + "/script.json", "{\"events\": [" + tap(kMenuFrame, kSettings) + "]}");
  auto r = program::run({"--headless", "--frames", std::to_string(kMenuFrame + 30), "--data-dir",
                         dir + "/data", "--event-log", dir + "/log.jsonl", "--input-script",
                         dir + "/script.json", "--assets", copy});
  ASSERT_EQ(r.status, 0) << r.output;
  int errors = 0, played = 0, panels = 0;
  for (const json& e : program::readEventLog(dir + "/log.jsonl")) {
    if (e["event"] == "error") {
      ++errors;
      EXPECT_NE(e["message"].get<std::string>().find(problem), std::string::npos) << e.dump();
    }
    played += e["event"] == "sound";
    panels += e["event"] == "haptic";  // the settings panel opened: the click was taken
  }
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(played, 0);
  EXPECT_GT(panels, 0);
}

#ifdef HR_RENDER_SOUNDS
TEST_F(SoundProgramTest, TheRendererWritesAWavOfEverySoundAndRefusesBadOptions) {
  const char* assets = std::getenv("HR_ASSETS");
  ASSERT_NE(assets, nullptr);
  const std::string out = dir + "/wav";
  auto r =
      program::runProgram(HR_RENDER_SOUNDS, {"--assets", assets, "--out", out, "--rate", "22050"});
  ASSERT_EQ(r.status, 0) << r.output;
  const json bank = json::parse(std::ifstream(std::string(assets) + "/audio/sounds.json"));
  ASSERT_FALSE(bank["sounds"].empty());
  for (const auto& [name, sound] : bank["sounds"].items()) {
    SCOPED_TRACE(name);
    std::ifstream wav(out + "/" + name + ".wav", std::ios::binary);
    ASSERT_TRUE(wav) << r.output;
    std::string header(44, '\0');
    wav.read(header.data(), 44);
    EXPECT_EQ(header.substr(0, 4), "RIFF");
    EXPECT_EQ(header.substr(8, 4), "WAVE");
    EXPECT_NE(r.output.find(name + " "), std::string::npos) << "its line of levels";
  }
  EXPECT_TRUE(std::filesystem::exists(out + "/pickup_steps.wav")) << "the climb, as played";

  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--rate", "100"}, {"--volume", "2"}, {"--out"}}) {
    auto refused = program::runProgram(HR_RENDER_SOUNDS, bad);
    EXPECT_EQ(refused.status, 2) << bad[0];
    EXPECT_NE(refused.output.find("usage: hr_render_sounds"), std::string::npos) << refused.output;
  }
}
#endif

}  // namespace
