// SPDX-License-Identifier: MIT
// One engine tick over 10,000 objects that each carry an update component, and the same
// with components that switch others off and on in the middle of the update walk.
#include <benchmark/benchmark.h>

#include <vector>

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

// Switches the component `stride` places further on off and on again during its update:
// the walk then has to find its place again.
class Toggler : public engine::Component {
 public:
  engine::Component* other = nullptr;

 protected:
  void update() override {
    other->setEnabled(false);
    other->setEnabled(true);
  }
};

void BM_TickWithToggledComponents(benchmark::State& state) {
  engine::Engine engine;
  const int count = static_cast<int>(state.range(0));
  const int stride = 100;
  std::vector<Counter*> counters;
  for (int i = 0; i < count; ++i) {
    counters.push_back(&engine::GameObject::create("Object")->addComponent<Counter>());
  }
  for (int i = 0; i + stride < count; i += stride) {
    engine::GameObject::create("Toggler")->addComponent<Toggler>().other = counters[i + stride];
  }
  engine.tick(1.0 / 60);
  for (auto _ : state) engine.tick(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * count);
}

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
BENCHMARK(BM_TickWithToggledComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);
