// SPDX-License-Identifier: MIT
// Runs the hooprunner program from outside, as a tester or CI would, and reads its event
// log.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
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

// Saved data in `dataDir` of a player who has passed `levelsPassed` levels: the first-launch
// values written, sound and vibration on.
::testing::AssertionResult writePlayerData(const std::string& dataDir, int levelsPassed);

// The frame by which the boot scene's managers are ready and a tap starts the level (see the
// game flow tests).
constexpr int kStartedFrame = 420;
constexpr int kFramesPerSecond = 60;

// A test's scratch folder and the event log of the headless runs it makes there.
class EventLogRun : public ::testing::Test {
 protected:
  void TearDown() override { removeTree(dir); }
  std::string path(const std::string& name) const { return dir + "/" + name; }

  // Runs the program headless for `frames` frames on `assets` (the game's own unless set)
  // with `script` as its input script and saved data in `dataDir`, then reads its event
  // log into `events`. `options` are more command-line options.
  void runHeadless(const std::string& script, int frames,
                   const std::vector<std::string>& options = {});
  // The options that give the simulated advert SDK the behaviour `config` describes
  // (written beside the run); none for an empty text.
  std::vector<std::string> sdkOptions(const std::string& config);

  std::vector<nlohmann::json> ofKind(const std::string& kind) const;
  // Index of the first event at or after `from` with the kind and, when given, the field.
  std::optional<size_t> find(const std::string& kind, const std::string& field = {},
                             const nlohmann::json& value = {}, size_t from = 0) const;
  // The last value written under `key` by the events in [from, until); none if unwritten.
  std::optional<int> written(const std::string& key, size_t from = 0,
                             size_t until = SIZE_MAX) const;
  int frameOf(size_t event) const { return events[event]["frame"]; }

  std::string dir = makeTempDir();
  std::string assets = assetsDir();
  std::string dataDir = "data";
  std::vector<nlohmann::json> events;
};

// A headless run of a level laid out for a test, as the first level of a copy of the game's
// assets, started by a tap and followed through the event log.
class LevelRun : public EventLogRun {
 protected:
  // Plays `levelText` for `framesAfterStart` frames after the starting tap, with a state
  // line every `stateEvery` frames and `moves` (script events, frames counted from the
  // run's first) after the tap. The copy of the assets is made once: a test may play again.
  void play(const std::string& levelText, int framesAfterStart, int stateEvery = 10,
            const std::vector<std::string>& moves = {});
  // Plays the assets in `assets` with `moves` after the starting tap.
  void run(const std::vector<std::string>& moves, int framesAfterStart, int stateEvery = 10);

  // The character's modes in the order it took them.
  std::vector<std::string> modes() const;
  // The frame of the `nth` (from 0) switch to `mode`, or -1.
  int frameOfMode(const std::string& mode, int nth = 0) const;
  // The character of every state line that has one, in order.
  std::vector<nlohmann::json> players() const;
  // The character in the last state line that has one (the program's last line comes after
  // the level is gone); null if none has.
  nlohmann::json lastPlayer() const;

  // More options of every run (a seed, ...).
  std::vector<std::string> options;
};

}  // namespace program
