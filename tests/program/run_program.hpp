// SPDX-License-Identifier: MIT
// Runs the hooprunner program from outside, as a tester or CI would, and reads its event
// log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace program {

struct RunResult {
  int status = -1;
  std::string output;  // standard output and error together
};

// The built program: $HR_BIN/hooprunner, else the one this test was built with.
std::string binary();
// A fresh directory under /tmp, removed by the caller with removeTree.
std::string makeTempDir();
void removeTree(const std::string& dir);
// Runs from `cwd` (default: the temporary folder, never the repository) with HR_ASSETS
// unset, as a player would start it. `unsetEnv` names further environment variables the
// program runs without (DISPLAY, ...).
RunResult run(const std::vector<std::string>& args, const std::string& cwd = {},
              const std::vector<std::string>& unsetEnv = {});
// The same for another program built beside the game (a tool), by its path.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd = {});
// Each line parsed; a line that is not valid JSON fails the calling test.
std::vector<nlohmann::json> readEventLog(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

// A screenshot the program wrote, as 8-bit RGB rows from the top; empty when the file is
// missing or not a picture.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // The colour at (x, y), counted from the top left.
  const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};
Picture readPicture(const std::string& path);

// The game's assets: $HR_ASSETS, else the folder the tests run in has.
std::string assetsDir();

// The frame by which the boot scene's managers are ready and a tap starts the level (see the
// game flow tests).
constexpr int kStartedFrame = 420;
constexpr int kFramesPerSecond = 60;

// A headless run of a level laid out for a test, as the first level of a copy of the game's
// assets, started by a tap and followed through the event log.
class LevelRun : public ::testing::Test {
 protected:
  void TearDown() override { removeTree(dir); }
  std::string path(const std::string& name) const { return dir + "/" + name; }

  // Plays `levelText` for `framesAfterStart` frames after the starting tap, with a state
  // line every `stateEvery` frames.
  void play(const std::string& levelText, int framesAfterStart, int stateEvery = 10);
  // Plays the assets in `assets` with `moves` (script events after the starting tap).
  void run(const std::string& assets, const std::vector<std::string>& moves, int framesAfterStart,
           int stateEvery = 10);

  std::vector<nlohmann::json> ofKind(const std::string& kind) const;
  // The character's modes in the order it took them.
  std::vector<std::string> modes() const;

  std::string dir = makeTempDir();
  std::vector<nlohmann::json> events;
};

}  // namespace program
