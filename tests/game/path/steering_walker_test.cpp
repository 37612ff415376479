// SPDX-License-Identifier: MIT
// The steering chain end to end: a drag moves the guide point sideways and the walker
// controller carries the body towards it.
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/input_state.hpp"
#include "engine/movement/walker_controller.hpp"
#include "engine/path/bezier_path.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/path/player_keyboard_input.hpp"
#include "game/path/spline_follower.hpp"
#include "tests/support/test_world.hpp"

using engine::InputEvent;
using engine::InputState;

namespace {

TEST(SteeringChain, DragCarriesTheRunnerToTheOffsetGuidePointAsItRuns) {
  engine::test::TestWorld world;
  world.engine().addModule<engine::PhysicsWorld>();
  engine::PhysicsLayers::reset();
  InputState input;
  InputState::setCurrent(&input);
  engine::Screen::setSize(540, 960);

  engine::GameObject* ground = world.create("Ground");
  ground->transform().setPosition({0, -0.5f, 0});
  ground->addComponent<engine::BoxCollider>().setSize({400, 1, 400});
  auto& track = world.create("Track")->addComponent<engine::BezierPath>();
  track.fromPoints({{0, 0, 0}, {0, 0, 100}, {0, 0, 200}}, false);

  engine::GameObject* runner = world.create("Runner");
  runner->setActive(false);
  auto& capsule = runner->addComponent<engine::CapsuleCollider>();
  capsule.setCenter({0, 1, 0});
  capsule.setRadius(0.4f);
  capsule.setHeight(2.0f);
  auto& body = runner->addComponent<engine::Rigidbody>();
  body.setUseGravity(false);
  body.setConstraints(engine::RigidbodyConstraints::FreezeRotation);
  auto& follower = runner->addComponent<game::SplineFollower>();
  follower.setFollowAtStart(false);
  follower.setSpline(&track);
  follower.setDirectionLerpSpeed(10.0f);
  auto& source = runner->addComponent<game::PlayerKeyboardInput>();
  source.setPathFollower(&follower);
  game::PlayerKeyboardInput::Tuning tuning = source.tuning();
  tuning.clampXPosition = 1.5f;
  source.setTuning(tuning);
  auto& walker = runner->addComponent<engine::WalkerController>();
  walker.setInputSource(&source);
  walker.setMovementSpeed(5.0f);
  runner->setActive(true);

  auto frame = [&](InputEvent::Type type, float x) {
    input.beginFrame();
    if (type != InputEvent::CancelAll) input.apply({type, 0, {x * 540.0f, 300.0f}});
    // The owner of the follower feeds it the walker's speed every frame.
    follower.setSpeed(walker.movementSpeed());
    world.tick();
  };

  // Switched off, the runner stands still.
  for (int i = 0; i < 30; ++i) frame(InputEvent::CancelAll, 0);
  EXPECT_NEAR(runner->transform().position().z, 0.0f, 1e-3f);

  source.activate(true);
  float x = 0.5f;
  frame(InputEvent::Down, x);
  for (int i = 0; i < 60; ++i) frame(InputEvent::Move, x += 0.01f);
  frame(InputEvent::Up, x);
  const float offset = follower.SplineOffset();
  EXPECT_GT(offset, 0.3f);
  EXPECT_LE(offset, 1.5f);
  for (int i = 0; i < 180; ++i) frame(InputEvent::CancelAll, 0);

  const engine::Vector3 p = runner->transform().position();
  // Four seconds at up to 5 m/s along +Z, ending beside the centre line at the offset.
  EXPECT_GT(p.z, 12.0f);
  EXPECT_LT(p.z, 20.5f);
  EXPECT_NEAR(p.x, offset, 0.1f);
  EXPECT_EQ(follower.SplineOffset(), offset);
  // It runs just behind the guide point, straight at it.
  const engine::Vector3 toGuide = follower.pointOnPathWithOffset() - p;
  EXPECT_GT(toGuide.z, 0.0f);
  EXPECT_NEAR(toGuide.x, 0.0f, 0.1f);

  InputState::setCurrent(nullptr);
  engine::PhysicsLayers::reset();
}

}  // namespace
