// SPDX-License-Identifier: MIT
// The start-up seen from outside: HR_STARTUP_TRACE lists every stage up to the frame that
// draws the main menu without changing the event log, and a window under X opens through
// EGL, through GLX when asked, and through GLX when EGL cannot make it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"

using nlohmann::json;

namespace {

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The simulated advert network answers at once, so the main menu comes within frames.
    program::writeFile(path("sdk.json"), R"({"interstitialReadyAfter": 0})");
  }
  void TearDown() override { program::removeTree(dir); }
  std::string path(const std::string& name) const { return dir + "/" + name; }

  std::vector<std::string> gameArgs(const std::string& log, int frames) const {
    return {program::binary(), "--frames",   std::to_string(frames), "--sdk-config",
            path("sdk.json"),  "--data-dir", path(log + ".data"),    "--event-log",
            path(log),         "--assets",   program::assetsDir()};
  }
  // The event log without its times: what two runs of the same build must share.
  std::vector<json> withoutTime(const std::string& log) const {
    std::vector<json> lines = program::readEventLog(path(log));
    for (json& l : lines) l.erase("t");
    return lines;
  }
  // The stage names of the trace in `output`, in order.
  static std::vector<std::string> stages(const std::string& output) {
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = output.find("start-up:", at)) != std::string::npos) {
      size_t end = output.find('\n', at);
      std::string line = output.substr(at, end - at);
      // "start-up:    12.3 ms    +4.5 ms  stage"
      size_t name = line.find("ms  ", line.find('+'));
      out.push_back(name == std::string::npos ? line : line.substr(name + 4));
      at = end;
    }
    return out;
  }

  std::string dir = program::makeTempDir();
};

TEST_F(StartupTest, TheTraceNamesEveryStageInOrderAndLeavesTheEventLogAlone) {
  std::vector<std::string> traced = {"HR_STARTUP_TRACE=1"};
  for (const std::string& a : gameArgs("traced.jsonl", 30)) traced.push_back(a);
  traced.insert(traced.begin() + 2, "--headless");
  auto r = program::runProgram("env", traced);
  ASSERT_EQ(r.status, 0) << r.output;
  std::vector<std::string> untraced = gameArgs("plain.jsonl", 30);
  untraced.insert(untraced.begin() + 1, "--headless");
  auto plain = program::runProgram(untraced[0], {untraced.begin() + 1, untraced.end()});
  ASSERT_EQ(plain.status, 0) << plain.output;
  EXPECT_EQ(plain.output.find("start-up:"), std::string::npos) << "traced without being asked";

  const std::vector<std::string> seen = stages(r.output);
  const std::vector<std::string> expected = {"command line",      "inputs and saved data",
                                             "sound device",      "engine",
                                             "content installed", "sounds",
                                             "boot scene",        "content"};
  ASSERT_GT(seen.size(), expected.size()) << r.output;
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(seen[i], expected[i]) << r.output;
  // Then one line a frame, the last the one in which the main menu was shown and drawn.
  for (size_t i = expected.size(); i + 1 < seen.size(); ++i) {
    EXPECT_EQ(seen[i], "frame " + std::to_string(i - expected.size() + 1)) << r.output;
  }
  EXPECT_NE(seen.back().find(": the main menu drawn"), std::string::npos) << r.output;
  int64_t menuFrame = -1;
  for (const json& e : withoutTime("traced.jsonl")) {
    if (menuFrame < 0 && e["event"] == "menu_shown" && e["menu"] == "MainMenu") {
      menuFrame = e["frame"];
    }
  }
  EXPECT_EQ(seen.back(), "frame " + std::to_string(menuFrame) + ": the main menu drawn");
  EXPECT_EQ(withoutTime("traced.jsonl"), withoutTime("plain.jsonl"));
}

TEST_F(StartupTest, AWindowUnderXOpensThroughEglUnlessGlxIsAskedForOrEglFails) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  struct Case {
    const char* name;
    std::string environment;  // NAME=value for env, or empty
    const char* interface;
  };
  const Case cases[] = {
      {"by default", "", "EGL"},
      {"asked for GLX", "SDL_VIDEO_X11_FORCE_EGL=0", "GLX"},
      // The vendor-neutral EGL loader finds no driver: EGL has no display to offer.
      {"EGL without a driver", "__EGL_VENDOR_LIBRARY_FILENAMES=" + path("no-such-vendor.json"),
       "GLX"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = "window" + std::to_string(n++) + ".jsonl";
    std::vector<std::string> args = {"HR_STARTUP_TRACE=1"};
    if (!c.environment.empty()) args.push_back(c.environment);
    for (const char* a : {"xvfb-run", "-a", "-s", "-screen 0 360x640x24"}) args.push_back(a);
    for (const std::string& a : gameArgs(log, 30)) args.push_back(a);
    args.insert(args.end(), {"--quality", "low"});
    auto r = program::runProgram("env", args);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<std::string> seen = stages(r.output);
    const std::string window = std::string("window and context (x11, ") + c.interface + ")";
    EXPECT_NE(std::find(seen.begin(), seen.end(), window), seen.end()) << r.output;
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(seen.back().find(": the main menu drawn"), std::string::npos) << r.output;
    for (const json& e : withoutTime(log)) EXPECT_NE(e["event"], "error") << e.dump();
  }
}

}  // namespace
