// SPDX-License-Identifier: MIT
// A test world for the pointer-steered input sources: a straight 100 m track heading +Z and
// the primary pointer fed through an InputState frame by frame, at a viewport x (y fixed).
#pragma once

#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/input/input_state.hpp"
#include "engine/path/bezier_path.hpp"
#include "game/path/spline_follower.hpp"
#include "tests/support/test_world.hpp"

namespace game::test {

struct PointerWorld {
  engine::test::TestWorld world;
  engine::InputState input;
  engine::BezierPath* path = nullptr;
  bool held = false;

  PointerWorld() {
    engine::Screen::setSize(540, 960);
    engine::InputState::setCurrent(&input);
    path = &world.create("Track")->addComponent<engine::BezierPath>();
    path->fromPoints({{0, 0, 0}, {0, 0, 50}, {0, 0, 100}}, false);
  }
  ~PointerWorld() { engine::InputState::setCurrent(nullptr); }
  PointerWorld(const PointerWorld&) = delete;
  PointerWorld& operator=(const PointerWorld&) = delete;

  // A follower on the track that stays where it is (speed 0) and turns without lag.
  SplineFollower& addFollower(engine::GameObject& runner) {
    auto& follower = runner.addComponent<SplineFollower>();
    follower.setFollowAtStart(false);
    follower.setSpline(path);
    follower.setSpeed(0.0f);
    follower.setDirectionLerpSpeed(1000.0f);
    return follower;
  }

  // One frame with the pointer at `x`, going down first if it is not held.
  void frameAt(float x, double dt = engine::test::TestWorld::kFrame) {
    input.beginFrame();
    input.apply({held ? engine::InputEvent::Move : engine::InputEvent::Down, 0, at(x)});
    held = true;
    world.tick(1, dt);
  }
  void release(float x) {
    input.beginFrame();
    input.apply({engine::InputEvent::Up, 0, at(x)});
    held = false;
    world.tick();
  }
  void idle(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      input.beginFrame();
      world.tick();
    }
  }

 private:
  static engine::Vector2 at(float x) { return {x * 540.0f, 300.0f}; }
};

}  // namespace game::test
