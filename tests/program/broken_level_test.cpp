// SPDX-License-Identifier: MIT
// A level that fails its checks when the game first loads it, without --watch: a window
// shows why over the loading screen and stays responsive; a headless run ends with the
// reason instead of sitting on the loading screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"

namespace {

using nlohmann::json;

struct BrokenLevel : ::testing::Test {
  std::string dir = program::makeTempDir();
  std::string assets = dir + "/assets";

  void SetUp() override {
    namespace fs = std::filesystem;
    fs::copy(std::string(HR_TEST_SOURCE_DIR) + "/assets", assets, fs::copy_options::recursive);
    const std::string level = assets + "/scenes/level_1.json";
    json scene;
    std::ifstream(level) >> scene;
    ASSERT_EQ(scene["objects"][1]["name"], "Ground");
    scene["objects"][1]["position"] = "left";  // fails the checks
    program::writeFile(level, scene.dump(1));
  }
  void TearDown() override { program::removeTree(dir); }
};

TEST_F(BrokenLevel, HeadlessTheRunEndsWithTheReason) {
  const auto r = program::run({"--headless", "--fixed-step", "--frames", "900", "--assets", assets,
                               "--data-dir", dir + "/data", "--event-log", dir + "/events.jsonl"});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("level_1.json could not be loaded"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("position"), std::string::npos) << "names what is wrong: " << r.output;
  bool said = false;
  int64_t lastFrame = 0;
  for (const json& e : program::readEventLog(dir + "/events.jsonl")) {
    if (e["event"] == "error" &&
        e["message"].get<std::string>().find("could not be loaded") != std::string::npos) {
      said = true;
    }
    if (e.contains("frame")) lastFrame = std::max<int64_t>(lastFrame, e["frame"]);
  }
  EXPECT_TRUE(said) << "the event log says it too";
  EXPECT_LT(lastFrame, 900) << "it stopped at the failure, not at --frames";
}

TEST_F(BrokenLevel, InAWindowTheReasonIsShownOverTheLoadingScreenAndTheGameGoesOn) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  // The level fails at frame 65, where a headless run stops; the picture is two seconds on,
  // in a window that keeps running to its last frame.
  const std::string shot = dir + "/loading.png";
  const auto r = program::runProgram(
      "xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", program::binary(), "--fixed-step",
                   "--frames", "200", "--quality", "low", "--frame-rate", "0", "--assets", assets,
                   "--data-dir", dir + "/data", "--screenshot", shot, "--at-frame", "185"});
  EXPECT_EQ(r.status, 0) << "the window ran to its last frame: " << r.output;
  const program::Picture p = program::readPicture(shot);
  ASSERT_FALSE(p.rgb.empty()) << r.output;
  // The message's strip across the top, in its dark red.
  int hits = 0, all = 0;
  for (int y = int(0.01 * p.height); y < int(0.1 * p.height); ++y) {
    for (int x = 0; x < p.width; ++x, ++all) {
      const unsigned char* c = p.at(x, y);
      hits += (c[0] > 100 && c[1] < 60 && c[2] < 70) ? 1 : 0;
    }
  }
  EXPECT_GT(double(hits) / all, 0.6) << "the reason is not drawn over the loading screen";
}

}  // namespace
