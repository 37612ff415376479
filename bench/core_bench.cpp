// SPDX-License-Identifier: MIT
// One engine tick over 10,000 objects that each carry an update component.
#include <benchmark/benchmark.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"

namespace {

class Spinner : public engine::Component {
 protected:
  void update() override {
    transform().setLocalRotation(
        transform().localRotation() *
        engine::angleAxis(90.0f * engine::Time::deltaTime(), engine::Vec3::up));
  }
};

class Counter : public engine::Component {
 public:
  int frames = 0;

 protected:
  void update() override { ++frames; }
};

template <class T>
void tickObjects(benchmark::State& state) {
  engine::Engine engine;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    engine::GameObject::create("Object")->addComponent<T>();
  }
  engine.tick(1.0 / 60);  // start() for everyone
  for (auto _ : state) engine.tick(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_TickCountingComponents(benchmark::State& state) { tickObjects<Counter>(state); }
void BM_TickRotatingComponents(benchmark::State& state) { tickObjects<Spinner>(state); }

}  // namespace

BENCHMARK(BM_TickCountingComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickRotatingComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);
