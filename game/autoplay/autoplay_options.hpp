// SPDX-License-Identifier: MIT
// The bot on the command line (--autoplay [SEED], --autoplay-levels N, --attract-after S),
// and which bot a run
// gets: the one asked for, or in a window nobody scripts an attract mode that plays a main
// menu left alone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/options.hpp"
#include "engine/input/input_generator.hpp"

namespace game {

struct AutoplayOptions {
  // Set by --autoplay; its value, or 1.
  std::optional<uint32_t> seed;
  // --autoplay-levels: end the program after this many claimed levels; 0: play on.
  int levels = 0;
  // --attract-after: seconds a windowed main menu waits untouched before the bot plays it;
  // 0: never.
  float attractAfter = 20.0f;
  // Whether --attract-after was given: a headless run then plays the demo too (nobody can
  // press there, but a test can see what the demo leaves behind).
  bool attractAsked = false;
};

// They collect into `into`, which must outlive the parse. Neither shapes a recorded run:
// a recording holds the bot's touches, and its replay plays them without a bot.
std::vector<engine::GameOption> autoplayCommandLineOptions(AutoplayOptions& into);
// What is wrong with the collected options, or "".
std::string checkAutoplayOptions(const AutoplayOptions& options);
// The bot of a run, or null: --autoplay plays from the start; without it a windowed run
// that no script drives gets the attract mode, a headless one only when --attract-after is
// given, a scripted one none.
std::unique_ptr<engine::InputGenerator> makeAutoplayBot(const AutoplayOptions& options,
                                                        bool headless, bool scripted);

}  // namespace game
