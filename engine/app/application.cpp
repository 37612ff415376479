// SPDX-License-Identifier: MIT
#include "engine/app/application.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "engine/app/graphics_settings.hpp"
#include "engine/app/level_watcher.hpp"
#include "engine/app/paths.hpp"
#include "engine/app/replay_options.hpp"
#include "engine/app/type_registration.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_module.hpp"
#include "engine/audio/sound_bank.hpp"
#include "engine/audio/sound_preparation.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/event_log.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/startup_trace.hpp"
#include "engine/core/time.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/data_layer.hpp"
#include "engine/data/resources.hpp"
#include "engine/input/input_module.hpp"
#include "engine/input/input_recorder.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/app_info.hpp"
#include "engine/platform/desktop_platform.hpp"
#include "engine/platform/platform_module.hpp"
#include "engine/platform/sdk_config.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/render_module.hpp"
#include "engine/render/window.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/sqlite_key_value_store.hpp"
#include "engine/storage/web_storage_key_value_store.hpp"
#include "engine/tween/tween_module.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/sprite_file.hpp"
#include "engine/ui/ui_module.hpp"

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#endif

namespace fs = std::filesystem;

namespace engine {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadInput = 2;
constexpr double kHeadlessFrame = 1.0 / 60.0;
#if defined(__EMSCRIPTEN__)
constexpr const char* kWindowedHost = "browser";
// A phone's browser draws with whatever GPU it has, often a weak one, and a headless browser
// with a software renderer: the page defaults to the look that holds its frame rate there.
constexpr RenderQuality kDefaultQuality = RenderQuality::Low;
// The page has no threads to render the sound bank beside its start: each sound is made when
// it first plays (a click, a few milliseconds), not before the first frame.
constexpr bool kRenderSoundsOnDemand = true;
#else
constexpr const char* kWindowedHost = "window";
constexpr RenderQuality kDefaultQuality = RenderQuality::High;
constexpr bool kRenderSoundsOnDemand = false;
#endif

// SDL falls back to drivers that show nothing when no display server is reachable, and
// the program would then run for ever with no window. Only a driver the user chose
// explicitly is trusted without a display.
std::string missingDisplay([[maybe_unused]] const std::string& program) {
#if defined(__EMSCRIPTEN__)
  // The page's canvas is the display.
  return {};
#else
  if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver) return {};
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* v = std::getenv(var); v && *v) return {};
  }
  return "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); run with "
         "--headless, or under a virtual display: xvfb-run -a -s \"-screen 0 1280x1024x24\" " +
         program;
#endif
}

// A windowed run plays through the sound device; headless runs, and machines where no
// device opens, use the null output and still write every sound to the event log. The
// device opens beside the rest of the start-up and the first frames (only once the window
// is made: SDL's subsystems must not start side by side), so that the main menu does not
// wait for it.
std::unique_ptr<Audio> openAudio(bool headless) {
  if (headless) return std::make_unique<Audio>(std::make_unique<NullAudioOutput>());
  return std::make_unique<Audio>(openSdlAudioOutputDeferred());
}

// A broken bank leaves the game silent, not stopped.
void loadSounds(Audio& audio, SoundPreparation& prepared) {
  SoundPreparation::Result sounds = prepared.take();
  std::string error = std::move(sounds.error);
  if (sounds.bank && audio.load(*sounds.bank, std::move(sounds.sounds), error)) {
    const size_t count = sounds.bank->sounds().size();
    if (audio.output().opening()) {
      // The outcome follows in a line of its own once the opening is done.
      Log::info(
          "Audio: {} sounds loaded; the sound device is still opening, and they wait "
          "for it",
          count);
    } else {
      Log::info("Audio: {} sounds through the {} output", count, audio.output().name());
    }
    return;
  }
  Log::error("{}", error);
  EventLog::write("error", {{"message", error}});
}

}  // namespace

struct Application::State {
  std::vector<std::string> args;
  std::string programPath;
  GameHooks hooks;
  AppOptions options;
  std::optional<InputScript> script;
  // The recording being replayed, and what records this session (--record).
  std::optional<RecordingHeader> replay;
  std::unique_ptr<InputRecorder> recorder;
  std::optional<std::string> sdkConfigText;
  std::unique_ptr<LevelWatcher> watcher;
  // Headless runs without --watch: the first scene that could not be built ends the run.
  ScopedConnection loadFailed;
  std::string loadFailure;
  bool drawToWindow = false;  // the renderer draws straight into the window's buffer
  SdkConfig sdkConfig;
  std::string assetsDir;
  std::string dataDir;
  RenderQuality quality = RenderQuality::High;

  // Declared in the order of set-up; shutDown takes them down in reverse.
  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<DesktopPlatform> platform;
  std::unique_ptr<Window> window;
  // Rendered while the window and the engine are made; taken before the boot scene loads.
  std::unique_ptr<SoundPreparation> sounds;
  std::unique_ptr<Audio> audio;
  std::unique_ptr<Engine> engine;
  InputModule* input = nullptr;
  // What the recording adds to the run's options to make the generator again in a replay.
  std::vector<std::string> generatorReplayOptions;
  RenderModule* render = nullptr;
  int marksListener = 0;
  // HR_STARTUP_TRACE: the frame whose tick showed the main menu ends the trace.
  int traceListener = 0;
  bool mainMenuShown = false;

  // The run phase: what one frame needs from the one before.
  std::chrono::steady_clock::time_point lastFrameStart;
  int64_t frame = 0;
  int status = kExitOk;
  bool eventLogFailed = false;
  bool running = false;  // set up completely: frames may run
  bool shutDown = false;

  int report(int status, const std::string& message, bool toEventLog = true) const {
    std::fprintf(stderr, "%s: %s\n", hooks.programName.c_str(), message.c_str());
    if (toEventLog) EventLog::write("error", {{"message", message}});
    return status;
  }
  // Content the game can run without (the layer matrix, the platform addresses): logged,
  // and the run goes on.
  static void recoverable(const std::string& message) {
    Log::error("{}", message);
    EventLog::write("error", {{"message", message}});
  }

  std::optional<int> readCommandLine();
  std::optional<int> openInputs();
  void watchSoundBank();
  void writeRecording();
  std::optional<int> openWindow();
  std::optional<int> buildEngine();
  std::optional<int> loadContent();
  void traceFrame();
  bool checkEventLog();
  bool screenshotDue(const AppOptions& o) const {
    if (frame == o.screenshotFrame) return true;
    return o.screenshotEvery > 0 && frame > o.screenshotFrame &&
           (frame - o.screenshotFrame) % o.screenshotEvery == 0;
  }
};

std::optional<int> Application::State::readCommandLine() {
  ParseResult parsed = parseOptions(args, hooks.options);
  if (!parsed.options) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", hooks.programName.c_str(),
                 parsed.error.c_str(), hooks.programName.c_str());
    return kExitBadInput;
  }
  options = *parsed.options;
  if (options.help) {
    std::fputs(usageText(hooks.options, hooks.programName).c_str(), stdout);
    return kExitOk;
  }
  Log::setConsoleLevel(options.logLevel);
  registerEngineTypes();
  if (hooks.registerTypes) hooks.registerTypes();

  if (options.validate) {
    std::string dir = options.validate->empty() ? findAssetsDir(programPath, hooks.programName)
                                                : *options.validate;
    if (dir.empty()) {
      return report(kExitBadInput, "no assets directory found; name one: --validate DIR", false);
    }
    Engine validating;
    std::vector<std::string> errors;
    bool ok = validateAssets(dir, errors);
    for (const auto& e : errors) std::fprintf(stdout, "%s\n", e.c_str());
    if (ok) std::fprintf(stdout, "%s: every file is valid\n", dir.c_str());
    return ok ? kExitOk : kExitFailure;
  }
  return std::nullopt;
}

// Every file named on the command line is read before anything is built, so that a bad
// one ends the run at once with status 2.
std::optional<int> Application::State::openInputs() {
  if (!options.eventLog.empty() && !EventLog::open(options.eventLog)) {
    return report(kExitBadInput, "cannot write the event log \"" + options.eventLog + "\"");
  }
  // First, so that a log handed over with a bug names the build that made it.
  EventLog::write("build", {{"build", buildId()}, {"version", buildVersion()}});
  // Said before anything else is built, so that it is the one line the user sees.
  if (!options.headless) {
    if (std::string problem = missingDisplay(hooks.programName); !problem.empty()) {
      return report(kExitFailure, problem);
    }
  }
  if (!options.inputScript.empty()) {
    std::string error;
    script = InputScript::load(options.inputScript, error, hooks.scriptMarks);
    if (!script) return report(kExitBadInput, error);
    if (const std::optional<RecordingHeader>& recording = script->recording()) {
      std::optional<AppOptions> replayed =
          replayOptions(*recording, options.inputScript, args, options, hooks.options, error);
      if (!replayed) return report(kExitBadInput, error);
      options = *replayed;
      replay = recording;
    }
  }
  if (replay && replay->sdkConfig) {
    std::string error;
    auto loaded = SdkConfig::parse(*replay->sdkConfig, error, options.inputScript + ": sdkConfig");
    if (!loaded) return report(kExitBadInput, error);
    sdkConfig = *loaded;
    sdkConfigText = replay->sdkConfig;
  } else if (!options.sdkConfig.empty()) {
    std::string error;
    auto loaded = SdkConfig::load(options.sdkConfig, error);
    if (!loaded) return report(kExitBadInput, error);
    sdkConfig = *loaded;
    // Carried inside a recording: the machine that replays it has no copy of the file.
    std::ifstream in(options.sdkConfig, std::ios::binary);
    sdkConfigText = std::string(std::istreambuf_iterator<char>(in), {});
  }
  if (!options.record.empty()) {
    std::string error;
    if (!InputRecorder::canWrite(options.record, error)) return report(kExitBadInput, error);
    recorder = std::make_unique<InputRecorder>();
  }
  assetsDir =
      options.assetsDir.empty() ? findAssetsDir(programPath, hooks.programName) : options.assetsDir;
  if (assetsDir.empty()) {
    return report(kExitBadInput, "no assets directory found (set --assets DIR)");
  }
  dataDir = options.dataDir.empty() ? defaultDataDir(hooks.programName) : options.dataDir;
  std::error_code ec;
  fs::create_directories(dataDir, ec);
#if !defined(__EMSCRIPTEN__)
  // The glyph atlases take longer to make than the rest of the start-up: made once, kept
  // here.
  Font::setAtlasCacheDirectory((fs::path(dataDir) / "cache").string());
#else
  // The page's data folder is memory only: nothing to keep an atlas in, so each glyph's
  // field is made when a text first shows it.
  Font::setAtlasOnDemand(true);
#endif

  Random::initState(options.seed);
#if defined(__EMSCRIPTEN__)
  // The page's data folder is memory only; the browser's storage is what outlives the tab.
  store = std::make_unique<WebStorageKeyValueStore>(browserLocalStorage(), hooks.programName + ":");
#else
  store = SqliteKeyValueStore::openOrFallback((fs::path(dataDir) / "prefs.sqlite3").string());
#endif
  KeyValueStore::setCurrent(store.get());

  std::string error;
  PlatformConfig platformConfig;
  // Read like every asset, through the one folder and its checks.
  Resources::setAssetsDirectory(assetsDir);
  if (!hooks.soundBank.empty()) {
    sounds = std::make_unique<SoundPreparation>(hooks.soundBank, kOutputSampleRate,
                                                !kRenderSoundsOnDemand);
  }
  if (auto loaded = std::static_pointer_cast<PlatformConfig>(AssetLoaders::load(
          std::type_index(typeid(PlatformConfig)), "config/platform.json", error))) {
    platformConfig = *loaded;
  } else {
    recoverable(error);
  }
  platform = std::make_unique<DesktopPlatform>(
      DesktopPlatformOptions{dataDir, options.headless, sdkConfig, platformConfig});
  platform->publisher().setRateUsText(hooks.rateUsTitle, hooks.rateUsMessage);

  std::string settingsError;
  GraphicsSettings graphics =
      loadGraphicsSettings((fs::path(dataDir) / "settings.json").string(), settingsError);
  if (!settingsError.empty()) {
    recoverable(fmt::format("{} (drawing at {} quality)", settingsError,
                            kDefaultQuality == RenderQuality::Low ? "low" : "high"));
  }
  quality = options.quality.value_or(graphics.quality.value_or(kDefaultQuality));
  return std::nullopt;
}

// An edited sound is heard the next time it plays: the bank is read, checked and rendered
// again in place of the old one, which stays when the edit is refused.
void Application::State::watchSoundBank() {
  if (!options.watch || hooks.soundBank.empty() || !audio) return;
  fs::path file;
  std::string relative, error;
  if (!Resources::locate(hooks.soundBank, file, relative, error, nullptr, ".json")) return;
  watcher->watchFile(relative, [this, relative]() -> std::string {
    std::string text, problem;
    if (!Resources::readText(relative, text, problem)) return problem;
    std::shared_ptr<SoundBank> bank =
        SoundBank::parse(text, Resources::displayName(relative), problem);
    if (!bank || !audio->load(*bank, problem)) return problem;
    return {};
  });
}

// Written once the run is over, with the frames it lasted.
void Application::State::writeRecording() {
  std::string error;
  if (!recorder->write(options.record,
                       recordingOf(options, generatorReplayOptions, frame, sdkConfigText), error)) {
    status = report(kExitFailure, error);
  }
}

std::optional<int> Application::State::openWindow() {
  // A screenshot of a headless run is drawn off screen: no display is needed.
  bool wantsGl = !options.headless || !options.screenshot.empty();
  if (!wantsGl) return std::nullopt;
  if (options.headless && !std::getenv("SDL_VIDEODRIVER")) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
  std::string error;
  WindowOptions wo;
  wo.title = hooks.windowTitle;
  wo.hidden = options.headless;
  wo.targetFrameRate = options.headless ? 0 : options.frameRate;
  // A window's frames are drawn straight into its buffer (in the browser, the canvas's),
  // multisampled by the window at quality high; a run that reads its frames back
  // (screenshots) keeps the frame target, which holds the frame after the swap.
  drawToWindow = !options.headless && options.screenshot.empty();
  wo.depthAndStencil = drawToWindow;
  wo.samples = drawToWindow ? rendererOptionsFor(quality).msaaSamples : 1;
  window = Window::create(wo, error);
  if (!window) return report(kExitFailure, "cannot open a window: " + error);
#if !defined(__EMSCRIPTEN__)
  // The boot scene's pictures are painted side by side while it loads; a run without a
  // window never paints them.
  SpriteFile::setPaintAhead(true);
#endif
  if (StartupTrace::enabled()) {
    const std::string& gl = window->glInterface();
    StartupTrace::mark(fmt::format("window and context ({}{}{})", window->videoDriver(),
                                   gl.empty() ? "" : ", ", gl));
  }
  return std::nullopt;
}

std::optional<int> Application::State::buildEngine() {
  Resources::setAssetsDirectory(assetsDir);
  audio = openAudio(options.headless);
  audio->setRenderOnDemand(kRenderSoundsOnDemand);
  Audio::setCurrent(audio.get());
  StartupTrace::mark("sound device");
  engine = std::make_unique<Engine>();
  input = &engine->addModule<InputModule>();
  if (recorder) input->setRecorder(recorder.get());
  if (hooks.makeInputGenerator) {
    input->setGenerator(hooks.makeInputGenerator(options.headless, script.has_value()));
    input->setGeneratorReplayed(script && script->recording());
    if (const InputGenerator* generator = input->generator()) {
      generatorReplayOptions = generator->replayOptions();
    }
  }
  if (script) {
    input->setScript(std::move(*script));
    script.reset();
    // An "after" entry of the script counts its frames from the menu's first appearance.
    marksListener = EventLog::addListener([this](const EventLine& line) {
      if (line.event() != "menu_shown") return;
      if (std::string_view menu = line.text("menu"); !menu.empty()) {
        input->markScript(std::string(menu), line.frame());
      }
    });
  }
  // After input: a tap on a button is taken before the game reads the touch.
  engine->addModule<UIModule>();
  PhysicsWorld& physics = engine->addModule<PhysicsWorld>();
  {
    std::string error, relative;
    fs::path layers;
    if (!Resources::locate("layers.json", layers, relative, error) ||
        !physics.loadLayers(layers.string(), error)) {
      recoverable(error);
    }
  }
  engine->addModule<TweenModule>();
  engine->addModule<PlatformModule>();
  engine->addModule<AudioModule>(*audio);
  render = &engine->addModule<RenderModule>();
  if (window) {
    std::string error;
    GlRendererOptions ro = rendererOptionsFor(quality);
    ro.drawToWindow = drawToWindow;
    // Measuring switches (bench/README.md): passes left out of every frame, and each
    // pass's fragments counted.
    if (const char* skip = std::getenv("HR_SKIP_PASSES"); skip && *skip) {
      if (!parseRenderPasses(skip, ro.skipPasses, error)) {
        return report(kExitBadInput, "HR_SKIP_PASSES: " + error);
      }
    }
    if (const char* count = std::getenv("HR_COUNT_FRAGMENTS"); count && *count) {
      ro.countFragments = std::string_view(count) != "0";
    }
    auto gl = GlRenderer::create(ro, error);
    if (!gl) return report(kExitFailure, "cannot draw with OpenGL: " + error);
    render->setRenderer(std::move(gl));
    StartupTrace::mark("renderer (shaders)");
    Window* w = window.get();
    render->setPresent([w] { w->swap(); });
  }
  Log::info("{} starting ({}, {} renderer, {} quality)", hooks.windowTitle,
            options.headless ? "headless" : kWindowedHost, render->renderer().name(),
            quality == RenderQuality::Low ? "low" : "high");
  if (!options.headless && hooks.makeAdvertPresenter) {
    platform->publisher().setPresenter(hooks.makeAdvertPresenter());
  }
  return std::nullopt;
}

std::optional<int> Application::State::loadContent() {
  std::string error;
  if (!installDataLayer(assetsDir, error)) {
    recoverable(error);
    return report(kExitBadInput, "the game's content could not be loaded from " + assetsDir, false);
  }
  StartupTrace::mark("content installed");
  // The sounds are ready before the boot scene's components can ask for one.
  if (sounds) loadSounds(*audio, *sounds);
  sounds.reset();
  StartupTrace::mark("sounds");
  // The game's options are checked against the content (a level must be in the build
  // list), so they are taken only now.
  if (hooks.applyOptions) {
    if (std::string problem = hooks.applyOptions(); !problem.empty()) {
      return report(kExitBadInput, problem);
    }
  }
  if (!SceneManager::loadSceneNow(0)) {
    return report(kExitBadInput, "the game's content could not be loaded from " + assetsDir, false);
  }
  StartupTrace::mark("boot scene");
  if (StartupTrace::enabled()) {
    traceListener = EventLog::addListener([this](const EventLine& line) {
      if (line.event() == "menu_shown" && line.text("menu") == "MainMenu") mainMenuShown = true;
    });
  }
  // A level that cannot be built leaves the game on its loading screen. A window shows why
  // over it (and, under --watch, loads it once mended); a headless run has nobody to show
  // it to, so it ends with the message instead of running on.
  if (options.watch || !options.headless) {
    watcher = std::make_unique<LevelWatcher>(hooks.restartLevel, options.watch);
    watchSoundBank();
  } else {
    loadFailed = SceneManager::sceneLoadFailed().connect([this](int index, const std::string& why) {
      if (loadFailure.empty()) loadFailure = LevelWatcher::loadFailure(index, why);
    });
  }
  lastFrameStart = std::chrono::steady_clock::now();
  running = true;
  return std::nullopt;
}

// Each frame up to the one that draws the main menu: the first frames carry the uploads of
// everything they draw for the first time and the level's load.
void Application::State::traceFrame() {
  if (!traceListener) return;
  StartupTrace::mark(
      fmt::format("frame {}{}", frame, mainMenuShown ? ": the main menu drawn" : ""));
  if (!mainMenuShown) return;
  EventLog::removeListener(traceListener);
  traceListener = 0;
}

// A run whose event log lost lines would pass for a complete one: it ends at the first
// write error, which is said once.
bool Application::State::checkEventLog() {
  if (eventLogFailed || EventLog::writeError().empty()) return !eventLogFailed;
  eventLogFailed = true;
  status = kExitFailure;
  report(kExitFailure,
         "cannot write the event log \"" + EventLog::path() + "\": " + EventLog::writeError(),
         false);
  return false;
}

Application::Application(std::vector<std::string> args, std::string programPath, GameHooks hooks)
    : _state(std::make_unique<State>()) {
  _state->args = std::move(args);
  _state->programPath = std::move(programPath);
  _state->hooks = std::move(hooks);
}

Application::~Application() {
  if (_state) shutDown();
}

std::optional<int> Application::setUp() {
  State& s = *_state;
  // The window's phase says itself which window it made.
  static constexpr const char* kPhaseNames[] = {"command line", "inputs and saved data", nullptr,
                                                "engine", "content"};
  int phaseIndex = 0;
  for (auto phase : {&State::readCommandLine, &State::openInputs, &State::openWindow,
                     &State::buildEngine, &State::loadContent}) {
    if (auto exit = (s.*phase)()) {
      s.status = *exit;
      return exit;
    }
    if (const char* name = kPhaseNames[phaseIndex++]) StartupTrace::mark(name);
  }
  return std::nullopt;
}

bool Application::step() {
  State& s = *_state;
  const AppOptions& o = s.options;
  if (!s.running || (o.frames && s.frame >= *o.frames)) return false;
  double dt = kHeadlessFrame;
  if (s.window) {
    Window& window = *s.window;
    window.pollEvents([&](const SDL_Event& e) {
      float scale = std::max(window.pixelScale(), 1e-3f);
      s.input->sdl().handle(e, window.drawableWidth() / scale, window.drawableHeight() / scale,
                            window.drawableWidth(), window.drawableHeight());
    });
    if (window.closeRequested()) return false;
  }
  if (!o.headless && !o.fixedStep) {
    auto now = std::chrono::steady_clock::now();
    dt = std::chrono::duration<double>(now - s.lastFrameStart).count();
    s.lastFrameStart = now;
    if (s.frame == 0 || dt <= 0) dt = kHeadlessFrame;
  }
  // A replay takes the recorded session's steps, so that a windowed run's uneven frames
  // come out the same.
  if (s.replay && !s.replay->frameTimes.empty()) {
    const std::vector<double>& steps = s.replay->frameTimes;
    dt = steps[std::min(static_cast<size_t>(s.frame), steps.size() - 1)];
  }
  if (s.recorder) s.recorder->addFrameTime(dt);
  s.engine->tick(dt);
  ++s.frame;
  s.traceFrame();
  if (!s.loadFailure.empty()) {
    s.status = s.report(kExitFailure, s.loadFailure);
    return false;
  }
  if (s.watcher) s.watcher->poll(s.frame);
  if (o.stateEvery > 0 && s.frame % o.stateEvery == 0) {
    EventLog::write("state", s.hooks.describeState ? s.hooks.describeState() : Json::object());
  }
  if (!o.screenshot.empty() && s.screenshotDue(o)) {
    // A repeated screenshot is written beside the file and renamed over it, so that a
    // reader never meets half a picture.
    const bool repeated = o.screenshotEvery > 0;
    const std::string path = repeated ? o.screenshot + ".part" : o.screenshot;
    std::string error;
    std::error_code ec;
    if (!s.render->renderer().saveScreenshot(path, error)) {
      Log::error("Screenshot failed: {}", error);
      s.status = kExitFailure;
    } else if (repeated && (std::filesystem::rename(path, o.screenshot, ec), ec)) {
      Log::error("Screenshot failed: {} could not replace {}: {}", path, o.screenshot,
                 ec.message());
      s.status = kExitFailure;
    } else if (s.frame == o.screenshotFrame) {
      Log::info("Screenshot of frame {} written to {}", s.frame, o.screenshot);
    }
  }
  if (!s.checkEventLog() || s.engine->quitRequested()) return false;
  if (s.window && !o.headless) s.window->pace();
  return true;
}

int Application::shutDown() {
  State& s = *_state;
  if (s.shutDown) return s.status;
  s.shutDown = true;
  const bool ran = s.running;
  if (ran) Log::info("Ran {} frames ({:.2f} s of game time)", s.frame, Time::time());
  s.running = false;
  if (s.marksListener) EventLog::removeListener(s.marksListener);
  s.marksListener = 0;
  if (s.traceListener) EventLog::removeListener(s.traceListener);
  s.traceListener = 0;
  s.watcher.reset();
  s.loadFailed = {};
  s.sounds.reset();
  s.engine.reset();
  if (s.recorder && ran) s.writeRecording();
  // Before the window: a sound device still opening is waited for, and SDL's audio must be
  // done before its video ends.
  s.audio.reset();
  s.window.reset();
  KeyValueStore::setCurrent(nullptr);
  s.platform.reset();
  s.store.reset();
  s.checkEventLog();
  EventLog::close();
  s.checkEventLog();
  return s.status;
}

#if defined(__EMSCRIPTEN__)

namespace {

// What the page learns of the run: frames counted on window (a test's frame rate), the first
// one (the loading screen goes), and the exit status.
// clang-format off
EM_JS(void, hr_page_frame, (), {
  window.hrFrames = (window.hrFrames || 0) + 1;
  if (window.hrFrames === 1 && Module.hrFirstFrame) Module.hrFirstFrame();
});
EM_JS(void, hr_page_exited, (int status), {
  if (Module.hrExited) Module.hrExited(status);
});
// clang-format on

// The page owns the frame loop: each of its animation frames runs one step. The
// application lives on the heap from set-up until the step that ends the run.
void browserFrame(void* arg) {
  auto* app = static_cast<Application*>(arg);
  const bool goOn = app->step();
  hr_page_frame();
  if (goOn) return;
  emscripten_cancel_main_loop();
  const int status = app->shutDown();
  delete app;
  hr_page_exited(status);
}

}  // namespace

int runApplication(const std::vector<std::string>& args, const std::string& programPath,
                   const GameHooks& hooks) {
  auto app = std::make_unique<Application>(args, programPath, hooks);
  if (auto exit = app->setUp()) {
    hr_page_exited(*exit);
    return *exit;
  }
  // Does not return: main's frame ends here and the browser calls browserFrame from now on.
  emscripten_set_main_loop_arg(&browserFrame, app.release(), 0, 1);
  return kExitOk;
}

#else

int runApplication(const std::vector<std::string>& args, const std::string& programPath,
                   const GameHooks& hooks) {
  Application app(args, programPath, hooks);
  if (auto exit = app.setUp()) return *exit;
  while (app.step()) {
  }
  return app.shutDown();
}

#endif

}  // namespace engine
