// SPDX-License-Identifier: MIT
#include "game/flow/launch_options.hpp"

#include <fmt/format.h>

#include <charconv>

namespace game {

namespace {

// Turns command-line text into the process-wide record that the controller reads in awake. Each
// option's parser writes into the caller's LaunchOptions and returns an empty string, or a message
// when the text is refused. checkLaunchOptions then compares the level with the scene count, which
// the parsers do not have. The collected options take effect only once they are passed to set,
// which has to happen before awake.
LaunchOptions& record() {
  static LaunchOptions options;
  return options;
}

// A build index of a level: a whole number from 1 up, nothing else in the text.
std::optional<int> levelIndex(const std::string& text) {
  int k = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, k);
  // from_chars stops at the first character that does not fit, so "12x" leaves ptr short of the
  // end. Empty text and a number too big for int set ec, and "0" or "-3" fail the last test.
  if (ec != std::errc() || ptr != end || k < 1) return std::nullopt;
  return k;
}

}  // namespace

const LaunchOptions& LaunchOptions::current() { return record(); }

// Assigns into the one record, so a reference taken from current() earlier shows the new values.
void LaunchOptions::set(LaunchOptions options) { record() = std::move(options); }

std::vector<engine::GameOption> launchCommandLineOptions(LaunchOptions& into) {
  LaunchOptions* o = &into;
  return {
      {"--level", "K", "a level (a build index)",
       "load level K (a build index) at start-up instead of the level order",
       [o](const std::string& v) -> std::string {
         auto k = levelIndex(v);
         if (!k) return fmt::format("\"{}\" is not a level build index (1 or more)", v);
         o->level = k;
         return {};
       },
       true},
      {"--debug", "", "",
       "debug mode: no SDK set-up, adverts, analytics or progression events;\n"
       "                          the C key sets the cash on screen to its debug amount (9999)",
       [o](const std::string&) -> std::string {
         o->debug = true;
         return {};
       },
       true},
      {"--first-launch", "", "",
       "write the first-launch values again (resets progress, cash, skins)",
       [o](const std::string&) -> std::string {
         o->firstLaunch = true;
         return {};
       },
       true, true},
      {"--levels-to-skip", "LIST", "a list of build indices such as 2,5",
       "build indices the random level order never picks, e.g. 2,5",
       [o](const std::string& v) -> std::string {
         // Collected locally and moved over at the end, so a bad item leaves the caller's options
         // as they were.
         std::vector<int> list;
         size_t start = 0;
         for (;;) {
           size_t comma = v.find(',', start);
           // For "2,5" the comma at 1 gives "2", then start is 2 and the rest gives "5". A
           // trailing comma leaves an empty item, which is refused, and so is a space after a
           // comma.
           std::string item =
               v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
           auto k = levelIndex(item);
           if (!k) return fmt::format("\"{}\" is not a level build index", item);
           list.push_back(*k);
           if (comma == std::string::npos) break;
           start = comma + 1;
         }
         o->levelsToSkip = std::move(list);
         return {};
       },
       true},
  };
}

std::string checkLaunchOptions(const LaunchOptions& options, int sceneCount) {
  // With 4 scenes the levels are 1 to 3, so 4 is refused. The skip list needs no such check, as an
  // index beyond the build matches no level.
  if (options.level && *options.level >= sceneCount) {
    // Without this the controller would ask for a scene that is not there and the loading
    // menu would stay up for ever.
    if (sceneCount < 2) {
      return fmt::format("option --level: {} is not a level of this build (it has no levels)",
                         *options.level);
    }
    return fmt::format("option --level: {} is not a level of this build (levels are 1 to {})",
                       *options.level, sceneCount - 1);
  }
  return {};
}

}  // namespace game
