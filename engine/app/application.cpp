// SPDX-License-Identifier: MIT
#include "engine/app/application.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/app/paths.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/event_log.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input_module.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/tween/tween_module.hpp"
#include "engine/storage/sqlite_key_value_store.hpp"

namespace fs = std::filesystem;

namespace engine {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadInput = 2;
constexpr double kHeadlessFrame = 1.0 / 60.0;

int badInput(const std::string& message) {
  std::fprintf(stderr, "hooprunner: %s\n", message.c_str());
  EventLog::write("error", {{"message", message}});
  return kExitBadInput;
}

}  // namespace

int runApplication(const std::vector<std::string>& args, const std::string& programPath) {
  ParseResult parsed = parseOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "hooprunner: %s\nTry 'hooprunner --help'.\n", parsed.error.c_str());
    return kExitBadInput;
  }
  const AppOptions& o = *parsed.options;
  if (o.help) {
    std::fputs(usageText().c_str(), stdout);
    return kExitOk;
  }
  if (!o.eventLog.empty() && !EventLog::open(o.eventLog)) {
    return badInput("cannot write the event log \"" + o.eventLog + "\"");
  }

  std::optional<InputScript> script;
  if (!o.inputScript.empty()) {
    std::string error;
    script = InputScript::load(o.inputScript, error);
    if (!script) return badInput(error);
  }

  std::string assetsDir = o.assetsDir.empty() ? findAssetsDir(programPath) : o.assetsDir;
  std::string dataDir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
  std::error_code ec;
  fs::create_directories(dataDir, ec);

  Random::initState(o.seed);
  std::unique_ptr<KeyValueStore> store =
      SqliteKeyValueStore::openOrFallback((fs::path(dataDir) / "prefs.sqlite3").string());
  KeyValueStore::setCurrent(store.get());

  int status = kExitOk;
  {
    Engine engine;
    InputModule& input = engine.addModule<InputModule>();
    if (script) input.setScript(std::move(*script));
    engine.addModule<TweenModule>();
    Log::info("Hoop Runner starting ({}; data in {})", o.headless ? "headless" : "window", dataDir);
    int64_t frame = 0;
    for (;;) {
      if (o.frames && frame >= *o.frames) break;
      engine.tick(kHeadlessFrame);
      ++frame;
      if (engine.quitRequested()) break;
      if (!o.frames && frame >= 600) break;  // no window yet: a short run
    }
    Log::info("Ran {} frames ({:.2f} s of game time)", frame, Time::time());
  }
  KeyValueStore::setCurrent(nullptr);
  EventLog::close();
  return status;
}

}  // namespace engine
