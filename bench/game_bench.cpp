// SPDX-License-Identifier: MIT
// The headless frame of the longest level with the character running (its steering, walker,
// hoops, animators, pickups, triggers, tweens and the physics step), against the cost of the
// physics step alone in the same world. The figure to watch is `frame_over_step`; beside
// it, `allocs_per_frame` counts the heap allocations of the game's frames (a counting
// operator new for this program, and Bullet's own allocator), a figure that should be 0 once
// the level runs steadily.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/app/type_registration.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/time.hpp"
#include "engine/data/data_layer.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/render_module.hpp"
#include "engine/tween/tween_module.hpp"
#include "game/game_registration.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "game/player/player.hpp"
#include "tests/support/counting_new.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr float kFixedStep = 0.02f;
// Level 3 is the longest; its run takes about forty seconds.
constexpr int kLongestLevel = 3;

struct LevelRun {
  engine::Engine engine;
  engine::PhysicsWorld* physics = nullptr;
  game::Player* player = nullptr;

  bool start(benchmark::State& state) {
    engine::Random::initState(1);
    physics = &engine.addModule<engine::PhysicsWorld>();
    engine.addModule<engine::TweenModule>();
    // What a headless run draws with: the null renderer.
    engine.addModule<engine::RenderModule>();
    engine::registerEngineTypes();
    game::registerGameTypes();
    std::string error;
    if (!engine::installDataLayer(HR_SOURCE_DIR "/assets", error) ||
        !engine::SceneManager::loadSceneNow(kLongestLevel)) {
      state.SkipWithError(("the level did not load: " + error).c_str());
      return false;
    }
    player = engine::findObjectOfType<game::Player>();
    if (!player) {
      state.SkipWithError("the level has no character");
      return false;
    }
    engine.tick(kFrame);  // the skin goes on
    player->activate();
    for (int i = 0; i < 60; ++i) engine.tick(kFrame);  // up to speed
    return true;
  }
};

void BM_LongestLevelFrameWithTheCharacterRunning(benchmark::State& state) {
  LevelRun run;
  if (!run.start(state)) return;
  double frameSeconds = 0, stepSeconds = 0;
  int frames = 0, steps = 0;
  long long allocations = 0;
  for (auto _ : state) {
    // One frame of the whole game...
    const long long a0 = engine::test::gAllocations.load(std::memory_order_relaxed);
    const uint64_t bullet0 = run.physics->stats().bulletAllocations;
    auto t0 = Clock::now();
    run.engine.tick(kFrame);
    auto t1 = Clock::now();
    allocations += engine::test::gAllocations.load(std::memory_order_relaxed) - a0 +
                   static_cast<long long>(run.physics->stats().bulletAllocations - bullet0);
    frameSeconds += std::chrono::duration<double>(t1 - t0).count();
    ++frames;
    // ...and one physics step of the same world, by itself.
    auto t2 = Clock::now();
    run.physics->fixedStep(kFixedStep);
    auto t3 = Clock::now();
    stepSeconds += std::chrono::duration<double>(t3 - t2).count();
    ++steps;
  }
  if (run.player->CurrentMode() != game::Player::Mode::Running) {
    state.SkipWithError("the run ended during the measurement; measure fewer frames");
    return;
  }
  const double frameUs = frameSeconds / frames * 1e6;
  const double stepUs = stepSeconds / steps * 1e6;
  state.counters["frame_us"] = frameUs;
  state.counters["step_us"] = stepUs;
  state.counters["frame_over_step"] = frameUs / stepUs;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
  state.counters["hoops"] = run.player->HoopsController()->HoopsCount();
}
// Both the frame and the extra step move the character: 900 iterations stay in the run.
BENCHMARK(BM_LongestLevelFrameWithTheCharacterRunning)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(900);

}  // namespace
