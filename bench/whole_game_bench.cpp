// SPDX-License-Identifier: MIT
// The whole game, level by level: the program itself (boot scene, menus, adverts, the
// level) started with --level K and played by its --autoplay bot from the main menu to the
// end of the level's finish. One row a level:
//
//   game_s_per_wall_s  game seconds of the run per wall second of its frames, headless
//   frame_over_step    a headless frame's cost over one Bullet step of the same world (the
//                      physics world times Bullet's own part of every step)
//   allocs_per_frame   heap allocations per frame of the run after its first second (a
//                      counting operator new for this program, and Bullet's own allocator);
//                      alloc_frames_pct is the share of those frames that allocate at all,
//                      max_allocs the most any one of them made; steady_allocs the
//                      allocations per frame of the frames that wrote no event-log line
//                      (nothing observable happened in them)
//   low_ratio,         a windowed frame (540 x 960, off screen) at --quality low and high,
//   high_ratio         each over a bare clear and swap of the same window, the two taken
//                      in turn frame by frame; high_fps is the frames a second at high
//
// Each level's runs are children of this process (fork), so that every one starts from a
// fresh process as the program does. HR_ALLOC_TRACE=1 prints, for each level, where the
// run's allocations come from (the most frequent call stacks) and leaves the windowed runs
// out. HR_WHOLE_GAME_QUALITY=low (or high) takes only that windowed run. The program's own
// measuring switches reach the windowed runs: HR_SKIP_PASSES leaves passes out of every
// frame, and HR_COUNT_FRAGMENTS=1 adds, for each pass, the fragments shaded and left on
// screen a frame as screens' worth (low_shaded_<pass>, low_visible_<pass>; the frames then
// wait for the driver after every pass, so their times mean nothing).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <execinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/application.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/event_log.hpp"
#include "engine/physics/bullet_memory.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/render_module.hpp"
#include "src/game_hooks.hpp"
#include "tests/support/counting_new.hpp"

namespace {

using engine::test::gAllocations;
// While set, each allocation's call stack is kept (HR_ALLOC_TRACE).
bool gTracing = false;
constexpr int kTraceDepth = 12;
struct Stack {
  void* frames[kTraceDepth];
  int depth;
  bool operator<(const Stack& o) const {
    return std::lexicographical_compare(frames, frames + depth, o.frames, o.frames + o.depth);
  }
};
std::map<Stack, long long>* gStacks = nullptr;

// Called at each counted allocation while HR_ALLOC_TRACE is set.
void traceAllocation() {
  if (!gTracing) return;
  Stack s{};
  s.depth = backtrace(s.frames, kTraceDepth);
  ++(*gStacks)[s];
}

// The same for a block Bullet took from the heap; what the trace allocates is not counted.
void traceBulletAllocation() {
  engine::test::detail::tInAllocationHook = true;
  traceAllocation();
  engine::test::detail::tInAllocationHook = false;
}

}  // namespace

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// The run is measured from this many frames after it starts (the character up to speed,
// the first pickups' templates loaded).
constexpr int kWarmFrames = 60;
// A windowed run is measured over this many frames from kWarmFrames into the run.
constexpr int kWindowedFrames = 120;
// No level is this long; a run that has not finished by then is reported as stalled.
constexpr int kMaxFrames = 60 * 240;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double mainThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

int levelCount() {
  std::ifstream in(HR_SOURCE_DIR "/assets/build.json");
  Json doc = Json::parse(in, nullptr, false);
  if (!doc.is_object() || !doc["scenes"].is_array()) return 0;
  return static_cast<int>(doc["scenes"].size()) - 1;  // index 0 is the boot scene
}

// How a run is played: by the game's own bot, which starts it from the main menu and steers
// round what is in the way, so that every level is played to its finish as a player would.
// One seed for every run: the same run each time.
std::vector<std::string> playArgs() { return {"--autoplay", "1"}; }

// The modes in which a run is over, one way or another.
bool runIsOver(const std::string& mode) {
  return mode != "Waiting" && mode != "Running" && mode != "Hit" && mode != "Fever" &&
         mode != "Balance" && mode != "Shortcut" && mode != "ChainSwing" && mode != "RotatingSwing";
}

void printStacks() {
  std::vector<std::pair<long long, Stack>> top;
  for (auto& [s, n] : *gStacks) top.emplace_back(n, s);
  std::sort(top.begin(), top.end(), [](auto& a, auto& b) { return a.first > b.first; });
  // HR_ALLOC_TRACE=N prints the N most frequent (12 for 1).
  const int wanted = std::atoi(std::getenv("HR_ALLOC_TRACE"));
  const size_t shown = wanted > 1 ? static_cast<size_t>(wanted) : 12;
  if (top.size() > shown) top.resize(shown);
  for (auto& [n, s] : top) {
    std::fprintf(stderr, "---- %lld allocations from\n", n);
    char** names = backtrace_symbols(s.frames, s.depth);
    // The first frame is this file's operator new.
    for (int i = 1; i < s.depth; ++i) std::fprintf(stderr, "    %s\n", names[i]);
    std::free(names);
  }
}

// One run of level `level` in this (child) process; what it measured, as JSON.
Json playLevel(int level, const std::string& quality) {
  const bool windowed = !quality.empty();
  const std::string dir =
      fs::temp_directory_path() / ("hr_whole_game_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  if (windowed) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);

  game::LaunchOptions launch;
  game::AutoplayOptions autoplay;
  engine::GameHooks hooks = game::makeGameHooks(launch, autoplay);
  std::vector<std::string> args = {"--level",  std::to_string(level),     "--data-dir",  dir,
                                   "--assets", HR_SOURCE_DIR "/assets",   "--log-level", "error",
                                   "--frames", std::to_string(kMaxFrames)};
  if (windowed) {
    args.insert(args.end(), {"--quality", quality, "--fixed-step", "--frame-rate", "0"});
  } else {
    args.push_back("--headless");
  }
  std::vector<std::string> play = playArgs();
  args.insert(args.end(), play.begin(), play.end());

  std::string mode = "Waiting";
  long long eventLines = 0;
  int listener = engine::EventLog::addListener([&](const engine::EventLine& line) {
    ++eventLines;
    if (line.event() == "player_mode") mode = line.text("mode");
  });
  Json out;
  engine::Application app(args, "hooprunner", hooks);
  if (auto exit = app.setUp()) {
    out["error"] = "the program did not start (exit " + std::to_string(*exit) + ")";
    return out;
  }
  auto* physics = engine::Engine::current().module<engine::PhysicsWorld>();
  // Bullet's heap allocations are traced with the rest.
  if (gStacks) engine::detail::setBulletHeapAllocationHook(traceBulletAllocation);
  SDL_Window* window = windowed ? SDL_GL_GetCurrentWindow() : nullptr;
  const engine::GlRenderer* gl = nullptr;
  if (auto* render = engine::Engine::current().module<engine::RenderModule>()) {
    gl = dynamic_cast<const engine::GlRenderer*>(&render->renderer());
  }
  double shaded[engine::kRenderPassCount] = {}, visible[engine::kRenderPassCount] = {};
  bool counted = false, shadedCounted = false;

  // Bullet's allocations do not go through operator new: they are added from its count.
  auto allocationsSoFar = [physics] {
    return gAllocations.load(std::memory_order_relaxed) +
           (physics ? static_cast<long long>(physics->stats().bulletAllocations) : 0);
  };
  int runFrames = 0;
  long long allocations = 0, allocatingFrames = 0, measured = 0, maxAllocations = 0;
  int maxAllocationsFrame = 0;
  // Frames in which nothing observable happened (no event-log line): the steady ones.
  long long quietFrames = 0, quietAllocations = 0;
  double frameSeconds = 0, clearSeconds = 0;
  // The process's CPU time over every thread (the software renderer's too): it moves far
  // less with the machine's load than the wall clock.
  std::clock_t frameCpu = 0, clearCpu = 0;
  // The game's own thread alone (the driver's vertex work and set-up run on it).
  double mainCpu = 0;
  double drawCalls = 0, triangles = 0, casters = 0;
  uint64_t steps0 = 0;
  double bullet0 = 0;
  Clock::duration runWall{};
  bool ok = true;
  while (ok) {
    const bool running = mode != "Waiting";
    const bool measuring = running && runFrames >= kWarmFrames;
    if (measuring && measured == 0 && physics) {
      steps0 = physics->stats().steps;
      bullet0 = physics->stats().bulletSeconds;
    }
    if (measuring) gTracing = gStacks != nullptr;
    const long long a0 = allocationsSoFar();
    const long long lines0 = eventLines;
    const auto t0 = Clock::now();
    const std::clock_t cpu0 = std::clock();
    const double main0 = mainThreadSeconds();
    ok = app.step();
    if (window) glFinish();
    const auto t1 = Clock::now();
    const std::clock_t cpu1 = std::clock();
    const double main1 = mainThreadSeconds();
    gTracing = false;
    if (!ok) break;
    if (running) {
      ++runFrames;
      runWall += t1 - t0;
    }
    if (measuring) {
      const long long a = allocationsSoFar() - a0;
      allocations += a;
      allocatingFrames += a > 0;
      if (a > maxAllocations) {
        maxAllocations = a;
        maxAllocationsFrame = runFrames;
      }
      if (eventLines == lines0) {
        ++quietFrames;
        quietAllocations += a;
      }
      frameSeconds += seconds(t1 - t0);
      frameCpu += cpu1 - cpu0;
      if (gl) {
        drawCalls += gl->stats().drawCalls;
        triangles += static_cast<double>(gl->stats().triangles);
        casters += gl->stats().shadowCasters;
      }
      mainCpu += main1 - main0;
      ++measured;
      if (gl && gl->passFragments().counted) {
        const engine::PassFragments& f = gl->passFragments();
        counted = true;
        shadedCounted = f.shadedCounted;
        for (int p = 0; p < engine::kRenderPassCount; ++p) {
          shaded[p] += static_cast<double>(f.shaded[p]);
          visible[p] += static_cast<double>(f.visible[p]);
        }
      }
      if (window) {
        // The yardstick, in the same window right after the frame: a bare clear and swap.
        const auto c0 = Clock::now();
        const std::clock_t clear0 = std::clock();
        glClearColor(0.2f, 0.4f, 0.8f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        glFinish();
        clearSeconds += seconds(Clock::now() - c0);
        clearCpu += std::clock() - clear0;
        if (measured >= kWindowedFrames) break;
      }
    }
    if (running && runIsOver(mode)) break;
  }
  engine::EventLog::removeListener(listener);
  out["level"] = level;
  out["mode"] = mode;
  out["runFrames"] = runFrames;
  out["measured"] = measured;
  if (measured == 0) out["error"] = "level " + std::to_string(level) + " never ran (" + mode + ")";
  if (!windowed && !runIsOver(mode) && !out.contains("error")) {
    out["error"] = "level " + std::to_string(level) + " did not finish: last mode " + mode;
  }
  out["gameSecondsPerWallSecond"] = runWall.count() ? runFrames / 60.0 / seconds(runWall) : 0;
  if (physics && physics->stats().steps > steps0) {
    const double perStep = (physics->stats().bulletSeconds - bullet0) /
                           static_cast<double>(physics->stats().steps - steps0);
    out["frameOverStep"] = perStep > 0 ? frameSeconds / measured / perStep : 0;
  }
  out["allocsPerFrame"] = measured ? static_cast<double>(allocations) / measured : 0;
  out["allocatingFramesPct"] = measured ? 100.0 * allocatingFrames / measured : 0;
  out["maxAllocations"] = maxAllocations;
  if (gStacks) {
    std::fprintf(stderr, "level %d: at most %lld allocations in a frame (frame %d of the run)\n",
                 level, maxAllocations, maxAllocationsFrame);
  }
  out["quietAllocsPerFrame"] =
      quietFrames ? static_cast<double>(quietAllocations) / quietFrames : 0.0;
  out["frameMs"] = measured ? 1000 * frameSeconds / measured : 0;
  out["clearMs"] = measured ? 1000 * clearSeconds / measured : 0;
  out["frameCpuMs"] = measured ? 1000.0 * frameCpu / CLOCKS_PER_SEC / measured : 0;
  out["drawCalls"] = measured ? drawCalls / measured : 0;
  out["triangles"] = measured ? triangles / measured : 0;
  out["shadowCasters"] = measured ? casters / measured : 0;
  out["mainCpuMs"] = measured ? 1000.0 * mainCpu / measured : 0;
  out["clearCpuMs"] = measured ? 1000.0 * clearCpu / CLOCKS_PER_SEC / measured : 0;
  if (counted && measured) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    const double screens = static_cast<double>(measured) * w * h;
    for (int p = 0; p < engine::kRenderPassCount; ++p) {
      if (shadedCounted) out["shaded"][engine::kRenderPassNames[p]] = shaded[p] / screens;
      out["visible"][engine::kRenderPassNames[p]] = visible[p] / screens;
    }
  }
  app.shutDown();
  fs::remove_all(dir);
  return out;
}

// The level played in a child process; its figures, or an "error".
Json inChild(int level, const std::string& quality) {
  int fds[2];
  if (pipe(fds) != 0) return {{"error", "no pipe"}};
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (std::getenv("HR_ALLOC_TRACE")) {
      gStacks = new std::map<Stack, long long>();
      engine::test::gOnAllocation = traceAllocation;
    }
    std::string text = playLevel(level, quality).dump() + "\n";
    if (gStacks) printStacks();
    (void)!write(fds[1], text.data(), text.size());
    close(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Json figures = Json::parse(text, nullptr, false);
  if (!figures.is_object()) {
    return {{"error", "the run of level " + std::to_string(level) + " ended with status " +
                          std::to_string(status) + " and no figures"}};
  }
  return figures;
}

void BM_WholeGame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  Json headless, low, high;
  for (auto _ : state) {
    headless = inChild(level, "");
    // A trace is about the headless frames: the windowed runs are left out.
    if (std::getenv("HR_ALLOC_TRACE")) continue;
    const char* only = std::getenv("HR_WHOLE_GAME_QUALITY");
    const std::string quality = only ? only : "";
    if (quality != "high") low = inChild(level, "low");
    if (quality != "low") high = inChild(level, "high");
  }
  for (const Json* j : {&headless, &low, &high}) {
    if (j->is_null()) continue;
    if (j->contains("error")) {
      state.SkipWithError((*j)["error"].get<std::string>().c_str());
      return;
    }
  }
  auto ratio = [](const Json& j) {
    return j.is_object() && j["clearMs"].get<double>() > 0
               ? j["frameMs"].get<double>() / j["clearMs"].get<double>()
               : 0.0;
  };
  state.counters["game_s_per_wall_s"] = headless["gameSecondsPerWallSecond"].get<double>();
  state.counters["frame_over_step"] = headless.value("frameOverStep", 0.0);
  state.counters["allocs_per_frame"] = headless["allocsPerFrame"].get<double>();
  state.counters["alloc_frames_pct"] = headless["allocatingFramesPct"].get<double>();
  state.counters["max_allocs"] = headless["maxAllocations"].get<double>();
  state.counters["steady_allocs"] = headless["quietAllocsPerFrame"].get<double>();
  state.counters["low_ratio"] = ratio(low);
  if (low.is_object()) state.counters["low_cpu_ms"] = low["frameCpuMs"].get<double>();
  if (low.is_object()) state.counters["low_clear_cpu_ms"] = low["clearCpuMs"].get<double>();
  if (low.is_object()) {
    state.counters["low_main_cpu_ms"] = low["mainCpuMs"].get<double>();
    state.counters["low_draws"] = low["drawCalls"].get<double>();
    state.counters["low_triangles"] = low["triangles"].get<double>();
  }
  state.counters["high_ratio"] = ratio(high);
  state.counters["high_fps"] = high.is_object() && high["frameMs"].get<double>() > 0
                                   ? 1000 / high["frameMs"].get<double>()
                                   : 0;
  if (high.is_object()) {
    state.counters["high_cpu_ms"] = high["frameCpuMs"].get<double>();
    state.counters["high_main_cpu_ms"] = high["mainCpuMs"].get<double>();
    state.counters["high_draws"] = high["drawCalls"].get<double>();
    state.counters["high_triangles"] = high["triangles"].get<double>();
    state.counters["high_casters"] = high["shadowCasters"].get<double>();
  }
  for (const auto& [run, j] : {std::pair{"low", &low}, std::pair{"high", &high}}) {
    if (!j->is_object()) continue;
    for (const char* kind : {"shaded", "visible"}) {
      if (!j->contains(kind)) continue;
      for (const auto& [pass, screens] : (*j)[kind].items()) {
        state.counters[std::string(run) + "_" + kind + "_" + pass] = screens.get<double>();
      }
    }
  }
  state.SetLabel(headless["mode"].get<std::string>());
}

const bool registered = [] {
  for (int level = 1; level <= levelCount(); ++level) {
    benchmark::RegisterBenchmark("BM_WholeGame", BM_WholeGame)
        ->Arg(level)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
  }
  return true;
}();

}  // namespace
