// SPDX-License-Identifier: MIT
#include "game/autoplay/autoplay_options.hpp"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "game/autoplay/autoplay_bot.hpp"

namespace game {

namespace {

// Passes only when from_chars consumes the whole text: "12x", " 5", "+5" and a number too big for
// T all give nullopt, as does "-1" for an unsigned T. A value that parses but lies below `least`
// is refused the same way.
template <typename T>
std::optional<T> wholeNumber(const std::string& text, T least) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < least) return std::nullopt;
  return value;
}

}  // namespace

// Each handler returns an empty string once it has stored its value, or the message to show, in
// which case `into` stays as it was.
std::vector<engine::GameOption> autoplayCommandLineOptions(AutoplayOptions& into) {
  // The handlers copy this pointer, so they keep nothing of this function's own frame after it
  // returns.
  AutoplayOptions* o = &into;
  engine::GameOption autoplay{
      "--autoplay", "SEED", "a seed (a whole number from 0)",
      "a bot plays the menus and levels with a finger's touches and drags;\n"
      "                          SEED (default 1) varies its reactions and choices",
      [o](const std::string& v) -> std::string {
        // A bare --autoplay arrives here as an empty value. Whether the optional is filled, not
        // its number, tells makeAutoplayBot that a bot was asked for, so 0 is a seed like any
        // other.
        if (v.empty()) {
          o->seed = 1;
          return {};
        }
        auto seed = wholeNumber<uint32_t>(v, 0);
        if (!seed) return fmt::format("\"{}\" is not a seed (a whole number from 0)", v);
        o->seed = seed;
        return {};
      }};
  autoplay.optionalValue = true;
  engine::GameOption levels{"--autoplay-levels", "N", "a number of levels (1 or more)",
                            "with --autoplay: end the program once N levels are claimed and the\n"
                            "                          next one has loaded",
                            [o](const std::string& v) -> std::string {
                              auto n = wholeNumber<int>(v, 1);
                              if (!n)
                                return fmt::format("\"{}\" is not a number of levels (1 or more)",
                                                   v);
                              o->levels = *n;
                              return {};
                            }};
  engine::GameOption attract{
      "--attract-after", "S", "a number of seconds (0 or more)",
      "in a window: a main menu left untouched for S seconds (default 20) is\n"
      "                          played by the bot until a press; 0: never; given,\n"
      "                          also headless and under an input script",
      [o](const std::string& v) -> std::string {
        // The browser build's standard library has no floating-point from_chars; the program
        // never sets a locale, so strtof reads a '.' decimal point everywhere.
        char* end = nullptr;
        // strtof would skip leading white space and accept " 5", so that is refused first. `end`
        // then stays null, which cannot equal the end of the text, and the check below reports the
        // error.
        const float seconds = v.empty() || std::isspace(static_cast<unsigned char>(v[0]))
                                  ? -1.0f
                                  : std::strtof(v.c_str(), &end);
        // The first test refuses trailing text such as "5s". The negated comparison also catches
        // NaN, which `seconds < 0.0f` would let through, and the upper bound stops "inf".
        if (end != v.c_str() + v.size() || !(seconds >= 0.0f) || seconds > 1e6f) {
          return fmt::format("\"{}\" is not a number of seconds (0 or more)", v);
        }
        o->attractAfter = seconds;
        // Kept apart from the value: "--attract-after 20" equals the default, yet must still bring
        // the demo to a headless or scripted run.
        o->attractAsked = true;
        return {};
      }};
  // A demo changes what the run writes (its store overlay, its silence, the reload after
  // the press): a recording carries it.
  attract.shapesRun = true;
  return {autoplay, levels, attract};
}

// Run on the collected options, as the two may be given in either order. Without a seed
// makeAutoplayBot never reads `levels`, so the count would be silently ignored.
std::string checkAutoplayOptions(const AutoplayOptions& options) {
  if (options.levels > 0 && !options.seed) {
    return "option --autoplay-levels: it counts the levels the bot plays; give --autoplay too";
  }
  return {};
}

// A seed decides first: that bot plays whatever `headless`, `scripted` and `attractAfter` say. The
// attract mode is considered only without one.
std::unique_ptr<engine::InputGenerator> makeAutoplayBot(const AutoplayOptions& options,
                                                        bool headless, bool scripted) {
  AutoplayBot::Settings settings;
  if (options.seed) {
    settings.seed = *options.seed;
    settings.levels = options.levels;
    return std::make_unique<AutoplayBot>(settings);
  }
  // A headless run has nobody to attract unless asked, and a script plays alone unless
  // asked; a replay asks exactly when the recorded run had its demo.
  if (((headless || scripted) && !options.attractAsked) || options.attractAfter <= 0.0f)
    return nullptr;
  // The seed and level count keep their defaults here, so the demo does not end the program after
  // a number of levels.
  settings.start = AutoplayBot::Start::WhenIdle;
  settings.idleSeconds = options.attractAfter;
  return std::make_unique<AutoplayBot>(settings);
}

}  // namespace game
