// SPDX-License-Identifier: MIT
// A physics world with a walker body on flat ground (or high in the air), driven by a
// scripted input source, for the tests of the components around the walker.
#pragma once

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/movement/walker_controller.hpp"
#include "engine/movement/walker_input_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/tween/tween_module.hpp"
#include "tests/support/test_world.hpp"

namespace hr_test {

// Gives the walker fixed inputs.
class ScriptedInput final : public engine::WalkerInputSource {
 public:
  std::string typeName() const override { return "ScriptedInput"; }
  float horizontal = 0.0f;
  float vertical = 0.0f;
  float GetHorizontalMovementInput() override { return horizontal; }
  float GetVerticalMovementInput() override { return vertical; }
  bool IsJumpKeyPressed() override { return false; }
};

struct WalkerRig {
  engine::test::TestWorld world;
  engine::GameObject* runner = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::WalkerController* walker = nullptr;
  ScriptedInput* input = nullptr;

  // The runner stays inactive until activate(), so that components added after the walker
  // wake with everything in place.
  explicit WalkerRig(bool withGround = true, float walkerSpeed = 4.0f) {
    world.engine().addModule<engine::PhysicsWorld>();
    world.engine().addModule<engine::TweenModule>();
    engine::PhysicsLayers::reset();
    if (withGround) {
      engine::GameObject* ground = world.create("Ground");
      ground->transform().setPosition({0, -0.5f, 0});
      ground->addComponent<engine::BoxCollider>().setSize({400, 1, 400});
    }
    runner = world.create("Runner");
    runner->setActive(false);
    if (!withGround) runner->transform().setPosition({0, 50, 0});
    auto& capsule = runner->addComponent<engine::CapsuleCollider>();
    capsule.setCenter({0, 1, 0});
    capsule.setRadius(0.4f);
    capsule.setHeight(2.0f);
    body = &runner->addComponent<engine::Rigidbody>();
    body->setUseGravity(false);
    body->setConstraints(engine::RigidbodyConstraints::FreezeRotation);
    input = &runner->addComponent<ScriptedInput>();
    walker = &runner->addComponent<engine::WalkerController>();
    walker->setInputSource(input);
    walker->setMovementSpeed(walkerSpeed);
  }
  ~WalkerRig() { engine::PhysicsLayers::reset(); }
  void activate() { runner->setActive(true); }
};

}  // namespace hr_test
