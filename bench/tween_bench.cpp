// SPDX-License-Identifier: MIT
// The cost of one frame of the tween phase with 10,000 position tweens running.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/tween/tween_module.hpp"
#include "engine/tween/tweens.hpp"

namespace {

// Calls the tween module's update directly inside the timed loop, so the rest of an engine tick
// stays out of the figure.
void BM_AdvanceRunningPositionTweens(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::Engine engine;
  auto& module = engine.addModule<engine::TweenModule>();
  std::vector<engine::GameObject*> objects;
  objects.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    engine::GameObject* o = engine::GameObject::create("Mover");
    o->transform().setLocalPosition({static_cast<float>(i), 0, 0});
    // Long enough never to finish while measured.
    engine::Tweens::localMoveTo(o->transform(), {static_cast<float>(i), 10, 5}, 1e6f)
        .setEase(engine::Ease::OutQuad);
    objects.push_back(o);
  }
  engine.tick(1.0 / 60.0);  // the tweens join the running set on this frame
  module.update(1.0f / 60.0f, 1.0f / 60.0f);
  // The item rate below multiplies by `count`, so it only holds if exactly that many tweens are
  // active.
  if (engine::Tweens::activeCount() != static_cast<size_t>(count)) {
    state.SkipWithError("tweens did not start");
    return;
  }
  for (auto _ : state) {
    module.update(1.0f / 60.0f, 1.0f / 60.0f);
    // Makes the compiler treat the written positions as observed, so it cannot drop those writes
    // as dead.
    benchmark::ClobberMemory();
  }
  // Gives a rate in tweens, not frames: 100 iterations over 10,000 movers count as 1,000,000
  // items.
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AdvanceRunningPositionTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

// World-space targets on children of one shared parent, against the local moves of unparented
// objects above.
void BM_AdvanceWorldMovesUnderParents(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::Engine engine;
  auto& module = engine.addModule<engine::TweenModule>();
  engine::GameObject* root = engine::GameObject::create("Root");
  // Off the origin, so a child's world and local positions differ.
  root->transform().setPosition({1, 2, 3});
  for (int i = 0; i < count; ++i) {
    engine::GameObject* o = engine::GameObject::create("Mover", &root->transform());
    // At 1/60 a step, a duration of 1e6 takes about 60 million updates, so no tween ends while
    // timed.
    engine::Tweens::moveTo(o->transform(), {static_cast<float>(i), 10, 5}, 1e6f);
  }
  engine.tick(1.0 / 60.0);
  for (auto _ : state) {
    module.update(1.0f / 60.0f, 1.0f / 60.0f);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AdvanceWorldMovesUnderParents)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
