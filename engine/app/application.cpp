// SPDX-License-Identifier: MIT
#include "engine/app/application.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/app/graphics_settings.hpp"
#include "engine/app/paths.hpp"
#include "engine/app/type_registration.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_module.hpp"
#include "engine/audio/sound_bank.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/event_log.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/data/data_layer.hpp"
#include "engine/data/resources.hpp"
#include "engine/input/input_module.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/desktop_platform.hpp"
#include "engine/platform/platform_module.hpp"
#include "engine/platform/sdk_config.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/render_module.hpp"
#include "engine/render/window.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/sqlite_key_value_store.hpp"
#include "engine/tween/tween_module.hpp"
#include "engine/ui/ui_module.hpp"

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

// The game's sounds, in the sound bank under assets/.
constexpr const char* kSoundBank = "audio/sounds";

// A windowed run plays through the sound device; headless runs, and machines where no
// device opens, use the null output and still write every sound to the event log.
std::unique_ptr<Audio> openAudio(bool headless) {
  std::unique_ptr<AudioOutput> output;
  if (!headless) {
    std::string error;
    output = openSdlAudioOutput(error);
    if (!output) Log::info("Audio: no sound device ({}); sounds are recorded only", error);
  }
  if (!output) output = std::make_unique<NullAudioOutput>();
  return std::make_unique<Audio>(std::move(output));
}

// A broken bank leaves the game silent, not stopped.
void loadSounds(Audio& audio) {
  std::string error;
  auto bank = SoundBank::load(kSoundBank, error);
  if (bank && audio.load(*bank, error)) {
    Log::info("Audio: {} sounds through the {} output", bank->sounds().size(),
              audio.output().name());
    return;
  }
  Log::error("{}", error);
  EventLog::write("error", {{"message", error}});
}

}  // namespace

int runApplication(const std::vector<std::string>& args, const std::string& programPath,
                   const GameHooks& hooks) {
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
  registerEngineTypes();
  if (hooks.registerTypes) hooks.registerTypes();

  if (o.validate) {
    std::string dir = o.validate->empty() ? findAssetsDir(programPath) : *o.validate;
    if (dir.empty()) {
      std::fprintf(stderr, "hooprunner: no assets directory found; name one: --validate DIR\n");
      return kExitBadInput;
    }
    Engine engine;
    std::vector<std::string> errors;
    bool ok = validateAssets(dir, errors);
    for (const auto& e : errors) std::fprintf(stdout, "%s\n", e.c_str());
    if (ok) std::fprintf(stdout, "%s: every file is valid\n", dir.c_str());
    return ok ? kExitOk : kExitFailure;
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

  SdkConfig sdkConfig;
  if (!o.sdkConfig.empty()) {
    std::string error;
    auto loaded = SdkConfig::load(o.sdkConfig, error);
    if (!loaded) return badInput(error);
    sdkConfig = *loaded;
  }

  std::string assetsDir = o.assetsDir.empty() ? findAssetsDir(programPath) : o.assetsDir;
  std::string dataDir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
  std::error_code ec;
  fs::create_directories(dataDir, ec);

  Random::initState(o.seed);
  std::unique_ptr<KeyValueStore> store =
      SqliteKeyValueStore::openOrFallback((fs::path(dataDir) / "prefs.sqlite3").string());
  KeyValueStore::setCurrent(store.get());

  PlatformConfig platformConfig;
  if (!assetsDir.empty()) {
    std::string error;
    auto loaded =
        PlatformConfig::load((fs::path(assetsDir) / "config" / "platform.json").string(), error);
    if (loaded) {
      platformConfig = *loaded;
    } else {
      Log::error("{}", error);
      EventLog::write("error", {{"message", error}});
    }
  }
  DesktopPlatform platform({dataDir, o.headless, sdkConfig, platformConfig});

  RenderQuality quality = RenderQuality::High;
  {
    std::string error;
    GraphicsSettings graphics =
        loadGraphicsSettings((fs::path(dataDir) / "settings.json").string(), error);
    if (!error.empty()) {
      Log::error("{} (drawing at high quality)", error);
      EventLog::write("error", {{"message", error}});
    }
    quality = o.quality.value_or(graphics.quality.value_or(RenderQuality::High));
  }

  // A screenshot of a headless run is drawn off screen: no display is needed.
  bool wantsGl = !o.headless || !o.screenshot.empty();
  if (o.headless && wantsGl && !std::getenv("SDL_VIDEODRIVER")) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
  if (!assetsDir.empty()) Resources::setAssetsDirectory(assetsDir);

  std::unique_ptr<Window> window;
  if (wantsGl) {
    std::string error;
    WindowOptions wo;
    wo.hidden = o.headless;
    wo.targetFrameRate = o.headless ? 0 : 60;
    window = Window::create(wo, error);
    if (!window) {
      std::fprintf(stderr, "hooprunner: cannot open a window: %s\n", error.c_str());
      EventLog::write("error", {{"message", "cannot open a window: " + error}});
      return kExitFailure;
    }
  }

  std::unique_ptr<Audio> audio = openAudio(o.headless);
  Audio::setCurrent(audio.get());

  int status = kExitOk;
  {
    Engine engine;
    InputModule& input = engine.addModule<InputModule>();
    if (script) input.setScript(std::move(*script));
    // After input: a tap on a button is taken before the game reads the touch.
    engine.addModule<UIModule>();
    PhysicsWorld& physics = engine.addModule<PhysicsWorld>();
    if (!assetsDir.empty()) {
      std::string error;
      if (!physics.loadLayers((fs::path(assetsDir) / "layers.json").string(), error)) {
        Log::error("{}", error);
        EventLog::write("error", {{"message", error}});
      }
    }
    engine.addModule<TweenModule>();
    engine.addModule<PlatformModule>();
    engine.addModule<AudioModule>(*audio);
    RenderModule& render = engine.addModule<RenderModule>();
    if (window) {
      std::string error;
      auto gl = GlRenderer::create(rendererOptionsFor(quality), error);
      if (!gl) {
        std::fprintf(stderr, "hooprunner: cannot draw with OpenGL: %s\n", error.c_str());
        return kExitFailure;
      }
      render.setRenderer(std::move(gl));
      Window* w = window.get();
      render.setPresent([w] { w->swap(); });
    }
    Log::info("Hoop Runner starting ({}, {} renderer, {} quality)",
              o.headless ? "headless" : "window", render.renderer().name(),
              quality == RenderQuality::Low ? "low" : "high");
    if (assetsDir.empty()) {
      std::fprintf(stderr, "hooprunner: no assets directory found (set --assets DIR)\n");
      return kExitBadInput;
    }
    if (hooks.applyOptions) hooks.applyOptions(o);
    if (!o.headless && hooks.makeAdvertPresenter) {
      platform.publisher().setPresenter(hooks.makeAdvertPresenter());
    }
    {
      std::string error;
      // The sounds are ready before the boot scene's components can ask for one.
      const bool installed = installDataLayer(assetsDir, error);
      if (installed) loadSounds(*audio);
      if (!installed || !SceneManager::loadSceneNow(0)) {
        if (!error.empty()) {
          Log::error("{}", error);
          EventLog::write("error", {{"message", error}});
        }
        std::fprintf(stderr, "hooprunner: the game's content could not be loaded from %s\n",
                     assetsDir.c_str());
        return kExitBadInput;
      }
    }

    auto last = std::chrono::steady_clock::now();
    int64_t frame = 0;
    for (;;) {
      if (o.frames && frame >= *o.frames) break;
      double dt = kHeadlessFrame;
      if (window) {
        window->pollEvents([&](const SDL_Event& e) {
          input.sdl().handle(e, window->drawableWidth() / std::max(window->pixelScale(), 1e-3f),
                             window->drawableHeight() / std::max(window->pixelScale(), 1e-3f),
                             window->drawableWidth(), window->drawableHeight());
        });
        if (window->closeRequested()) break;
      }
      if (!o.headless) {
        auto now = std::chrono::steady_clock::now();
        dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (frame == 0 || dt <= 0) dt = kHeadlessFrame;
      }
      engine.tick(dt);
      ++frame;
      if (o.stateEvery > 0 && frame % o.stateEvery == 0) {
        EventLog::write("state", hooks.describeState ? hooks.describeState() : Json::object());
      }
      if (!o.screenshot.empty() && frame == o.screenshotFrame) {
        std::string error;
        if (!render.renderer().saveScreenshot(o.screenshot, error)) {
          Log::error("Screenshot failed: {}", error);
          status = kExitFailure;
        } else {
          Log::info("Screenshot of frame {} written to {}", frame, o.screenshot);
        }
      }
      if (engine.quitRequested()) break;
      if (window && !o.headless) window->pace();
    }
    Log::info("Ran {} frames ({:.2f} s of game time)", frame, Time::time());
  }
  window.reset();
  audio.reset();
  KeyValueStore::setCurrent(nullptr);
  EventLog::close();
  return status;
}

}  // namespace engine
