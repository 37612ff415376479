// SPDX-License-Identifier: MIT
// A headless engine for tests, ticked frame by frame with a fixed frame time, and a probe
// component that records its lifecycle calls.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/time.hpp"

namespace engine::test {

class TestWorld {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  TestWorld() { Random::initState(1); }
  Engine& engine() { return _engine; }

  void tick(int frames = 1, double dt = kFrame) {
    for (int i = 0; i < frames; ++i) _engine.tick(dt);
  }
  // Ticks until `seconds` of unscaled time have passed.
  void run(double seconds, double dt = kFrame) {
    int frames = static_cast<int>(seconds / dt + 0.5);
    tick(frames, dt);
  }
  GameObject* create(const std::string& name, Transform* parent = nullptr) {
    return GameObject::create(name, parent);
  }

 private:
  Engine _engine;
};

// Runs a check in the render phase, where the frame is drawn (bodies at their drawn poses),
// before anything is put back for the next frame.
class RenderPhaseProbe : public EngineModule {
 public:
  std::function<void()> onRender;
  void render() override {
    if (onRender) onRender();
  }
};

// Appends "<name>.<callback>" to a shared list for every lifecycle call.
class Probe : public Component {
 public:
  Probe() = default;
  Probe(std::vector<std::string>* log, std::string name) : _log(log), _name(std::move(name)) {}
  void setLog(std::vector<std::string>* log, std::string name) {
    _log = log;
    _name = std::move(name);
  }
  int updates = 0;
  int fixedUpdates = 0;

 protected:
  void awake() override { add("awake"); }
  void onEnable() override { add("onEnable"); }
  void start() override { add("start"); }
  void fixedUpdate() override { ++fixedUpdates; }
  void update() override { ++updates; }
  void onDisable() override { add("onDisable"); }
  void onDestroy() override { add("onDestroy"); }

 private:
  void add(const char* what) {
    if (_log) _log->push_back(_name + "." + what);
  }
  std::vector<std::string>* _log = nullptr;
  std::string _name;
};

}  // namespace engine::test
