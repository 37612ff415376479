// SPDX-License-Identifier: MIT
#include "engine/app/options.hpp"

#include "engine/app/graphics_settings.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace engine {

namespace {

// Turns the command line into a set of options or the text of the first error, and builds the
// --help text. The arguments are walked once from left to right, engine names being tried before
// the game's own options. Options that shape a run are also copied into runArgs as they are met,
// so that list keeps the order of the command line. Rules that involve two options wait until the
// walk is over, because either may come first.
template <class T>
bool parseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // Both tests are needed: "12x" parses as 12 without an error but stops at the x, so ptr falls
  // short of end. Empty text and a number too large for T fail through ec.
  return ec == std::errc() && ptr == end;
}

}  // namespace

// These are the engine options that parseOptions copies into runArgs. A branch there that starts
// or stops copying its option needs the same change here.
const std::vector<std::string>& engineRunOptions() {
  static const std::vector<std::string> names = {"--seed", "--state-every", "--quality",
                                                 "--fixed-step"};
  return names;
}

std::string usageText(const std::vector<GameOption>& gameOptions, const std::string& program) {
  std::string text = "Usage: " + program + R"( [options]

  --headless              run without a window (fixed 1/60 s frames)
  --frames N              stop after N frames
  --seed S                seed of the shared random generator (default 1)
  --data-dir DIR          where saved progress lives (default: $XDG_DATA_HOME/)" +
                     program + R"()
  --assets DIR            the game's assets directory (default: found next to the program)
  --input-script FILE     play timed touches and keys from a JSON script
  --record FILE           write this session's input, seed and run options as an input
                          script that --input-script replays to the same event log
  --force-replay          replay a recording made by another build
  --fixed-step            a windowed run advances 1/60 s a frame, like a headless one
  --frame-rate N          frames a second a window is held to (default 60; 0: as fast as
                          it can draw, for measuring the frame's cost)
  --watch                 reload the current level when its scene file, or a template or
                          material it uses, changes on disk (window only)
  --event-log FILE        write one JSON line per observable event
  --sdk-config FILE       how the simulated advert SDK behaves (JSON: interstitialReadyAfter,
                          rewardedReadyAfter, rewardedOutcome, advertDuration, consentStatus)
  --state-every N         add a "state" event to the event log every N frames
  --screenshot FILE       write a PNG of the frame given by --at-frame
  --at-frame N            the frame of --screenshot (default 1)
  --screenshot-every N    from --at-frame on, write FILE again every N frames (each write
                          replaces the last whole, so FILE can be read at any moment)
)";
  // The game's options are listed between the engine's two blocks. With a value named N, a head
  // reads "--name N", or "--name [N]" when the value may be left out.
  for (const GameOption& g : gameOptions) {
    std::string head = g.valueName.empty() ? g.name
                       : g.optionalValue   ? g.name + " [" + g.valueName + "]"
                                           : g.name + " " + g.valueName;
    // A name too long for the column gets the help on its own line.
    if (head.size() > 22) {
      text += fmt::format("  {}\n  {:<24}{}\n", head, "", g.help);
    } else {
      // Two spaces and a 24-wide field start the help in column 26, in line with the engine's text
      // above. The limit of 22 leaves at least two spaces after the head.
      text += fmt::format("  {:<24}{}\n", head, g.help);
    }
  }
  text +=
      R"(  --quality low|high      low: blob shadows and no edge smoothing, for weak devices; high:
                          a soft shadow map and smoothed edges (default: the "quality" of
                          settings.json in the data directory, else high; low in the browser)
  --log-level LEVEL       lowest level of log lines printed: debug, info (default),
                          warning or error (the event log has every line)
  --validate [DIR]        check every scene, template and asset file under DIR and exit
  --help                  this text
)";
  return text;
}

// Stops at the first argument it refuses. An option given twice keeps its last value, while
// runArgs holds both in order, so reading them again ends with the same value.
ParseResult parseOptions(const std::vector<std::string>& args,
                         const std::vector<GameOption>& gameOptions) {
  AppOptions o;
  auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Options that take a value accept "--name value" and "--name=value".
    std::string name = arg, inlineValue;
    bool hasInline = false;
    // Only the first "=" splits: "--data-dir=a=b" gives the name --data-dir and the value "a=b".
    // An argument that does not start with "--" stays whole.
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
      hasInline = true;
    }
    // Taking the next argument moves the loop's own index, so the value is not read again as an
    // option. An argument starting with "--" is not taken: "--seed --headless" reports a missing
    // seed. The inline form has no such limit and may also be empty.
    auto value = [&](std::string& out) -> bool {
      if (hasInline) {
        out = inlineValue;
        return true;
      }
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return false;
      out = args[++i];
      return true;
    };
    auto needValue = [&](const char* what) {
      return fail(fmt::format("option {} needs {}", name, what));
    };
    // An empty result means the flag was set and parsing goes on; a filled one is the failure that
    // the caller must return.
    auto flag = [&](bool& target) -> std::optional<ParseResult> {
      if (hasInline) return fail(fmt::format("option {} takes no value", name));
      target = true;
      return std::nullopt;
    };

    std::string v;
    if (name == "--help" || name == "-h") {
      if (auto r = flag(o.help)) return *r;
    } else if (name == "--headless") {
      if (auto r = flag(o.headless)) return *r;
    } else if (name == "--frames") {
      int64_t n = 0;
      if (!value(v)) return needValue("a number of frames");
      // A value such as "-5" gets past the "--" test above and is refused here by the sign. Zero
      // is accepted.
      if (!parseNumber(v, n) || n < 0) {
        return fail(fmt::format("option --frames: \"{}\" is not a number of frames", v));
      }
      o.frames = n;
    } else if (name == "--seed") {
      if (!value(v)) return needValue("a seed");
      if (!parseNumber(v, o.seed)) {
        return fail(fmt::format("option --seed: \"{}\" is not an unsigned integer", v));
      }
      // The name and value go in as two entries however they were typed, so "--seed=7" is kept as
      // "--seed" and "7".
      o.runArgs.insert(o.runArgs.end(), {name, v});
    } else if (name == "--data-dir") {
      // The separate test for empty text is for "--data-dir=", where value() succeeds with nothing
      // in it.
      if (!value(o.dataDir) || o.dataDir.empty()) return needValue("a directory");
    } else if (name == "--assets") {
      if (!value(o.assetsDir) || o.assetsDir.empty()) return needValue("a directory");
    } else if (name == "--input-script") {
      if (!value(o.inputScript) || o.inputScript.empty()) return needValue("a file");
    } else if (name == "--record") {
      if (!value(o.record) || o.record.empty()) return needValue("a file");
    } else if (name == "--force-replay") {
      if (auto r = flag(o.forceReplay)) return *r;
    } else if (name == "--watch") {
      if (auto r = flag(o.watch)) return *r;
    } else if (name == "--fixed-step") {
      if (auto r = flag(o.fixedStep)) return *r;
      o.runArgs.push_back(name);
    } else if (name == "--frame-rate") {
      if (!value(v)) return needValue("a number of frames a second");
      // A number out of range has already been written to the options by then, but a failure
      // returns none of them.
      if (!parseNumber(v, o.frameRate) || o.frameRate < 0 || o.frameRate > 1000) {
        return fail(fmt::format(
            "option --frame-rate: \"{}\" is not a number of frames a second (0 to 1000)", v));
      }
    } else if (name == "--event-log") {
      if (!value(o.eventLog) || o.eventLog.empty()) return needValue("a file");
    } else if (name == "--sdk-config") {
      if (!value(o.sdkConfig) || o.sdkConfig.empty()) return needValue("a file");
    } else if (name == "--state-every") {
      if (!value(v)) return needValue("a number of frames");
      if (!parseNumber(v, o.stateEvery) || o.stateEvery <= 0) {
        return fail(fmt::format("option --state-every: \"{}\" is not a positive number", v));
      }
      o.runArgs.insert(o.runArgs.end(), {name, v});
    } else if (name == "--screenshot") {
      if (!value(o.screenshot) || o.screenshot.empty()) return needValue("a file");
    } else if (name == "--at-frame") {
      if (!value(v)) return needValue("a frame number");
      if (!parseNumber(v, o.screenshotFrame) || o.screenshotFrame < 1) {
        return fail(fmt::format("option --at-frame: \"{}\" is not a frame number", v));
      }
    } else if (name == "--screenshot-every") {
      if (!value(v)) return needValue("a number of frames");
      if (!parseNumber(v, o.screenshotEvery) || o.screenshotEvery <= 0) {
        return fail(fmt::format("option --screenshot-every: \"{}\" is not a positive number", v));
      }
    } else if (name == "--quality") {
      if (!value(v)) return needValue("low or high");
      auto q = parseQuality(v);
      if (!q) {
        return fail(fmt::format("option --quality: \"{}\" is not a quality (low or high)", v));
      }
      o.quality = q;
      o.runArgs.insert(o.runArgs.end(), {name, v});
    } else if (name == "--log-level") {
      if (!value(v)) return needValue("a level: debug, info, warning or error");
      auto level = logLevelFromName(v);
      if (!level) {
        return fail(fmt::format(
            "option --log-level: \"{}\" is not a level (debug, info, warning or error)", v));
      }
      o.logLevel = *level;
    } else if (name == "--validate") {
      // The directory is optional.
      std::string dir;
      // "--validate levels" takes the directory, while "--validate --headless" leaves it empty and
      // the next option is read as usual. The option counts as given either way.
      if (hasInline) {
        dir = inlineValue;
      } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        dir = args[++i];
      }
      o.validate = dir;
    } else if (auto g = std::find_if(gameOptions.begin(), gameOptions.end(),
                                     [&](const GameOption& x) { return x.name == name; });
               g != gameOptions.end()) {
      // Reached only when no engine name matched, so a game option with the same name as an engine
      // one would never be called.
      if (g->valueName.empty()) {
        if (hasInline) return fail(fmt::format("option {} takes no value", name));
        v.clear();
      } else if (g->optionalValue) {
        v.clear();
        if (hasInline) {
          v = inlineValue;
        } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
          v = args[++i];
        }
      } else if (!value(v)) {
        return needValue(g->valueWhat.empty() ? g->valueName.c_str() : g->valueWhat.c_str());
      }
      // The game's callback runs during the walk, once for each time the option appears. What it
      // has stored stays stored even if a later argument is refused.
      if (std::string problem = g->take(v); !problem.empty()) {
        return fail(fmt::format("option {}: {}", name, problem));
      }
      if (g->shapesRun) {
        o.runArgs.push_back(name);
        // A left-out optional value is pushed as an empty entry, which reads back as the same
        // empty value when the list is parsed again.
        if (!g->valueName.empty()) o.runArgs.push_back(v);
      }
    } else if (arg.rfind("-", 0) == 0) {
      // Shows the name without its value: "--foo=1" is reported as --foo.
      return fail(fmt::format("unknown option {}", name));
    } else {
      return fail(fmt::format("unexpected argument \"{}\"", arg));
    }
  }
  if (o.watch && o.headless) {
    return fail("option --watch needs a window: leave out --headless");
  }
  if (o.screenshotEvery > 0 && o.screenshot.empty()) {
    return fail("option --screenshot-every needs --screenshot FILE");
  }
  // Frames count from 1, so --frames 10 allows --at-frame 10 but not 11, and --frames 0 leaves no
  // frame to write. Without --frames there is no limit to check.
  if (!o.screenshot.empty() && o.frames && *o.frames < o.screenshotFrame) {
    return fail(fmt::format("--at-frame {} comes after the last frame (--frames {})",
                            o.screenshotFrame, *o.frames));
  }
  return {o, {}};
}

}  // namespace engine
