// SPDX-License-Identifier: MIT
// A physics world with flat ground and a capsule walker driven by a scripted input
// source, stepped one physics step per frame.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/movement/walker_controller.hpp"
#include "engine/movement/walker_input_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "tests/support/test_world.hpp"

namespace engine::test {

// Gives whatever the test sets, and counts how often the walker asks.
class ScriptedWalkerInput : public WalkerInputSource {
 public:
  float horizontal = 0.0f;
  float vertical = 0.0f;
  bool jump = false;
  int horizontalReads = 0;
  int verticalReads = 0;

  float GetHorizontalMovementInput() override {
    ++horizontalReads;
    return horizontal;
  }
  float GetVerticalMovementInput() override {
    ++verticalReads;
    return vertical;
  }
  bool IsJumpKeyPressed() override { return jump; }
};

class WalkerTest : public ::testing::Test {
 protected:
  static constexpr double kStep = 0.02;

  WalkerTest() : physics(world.engine().addModule<PhysicsWorld>()) { PhysicsLayers::reset(); }
  ~WalkerTest() override { PhysicsLayers::reset(); }

  // Ground: a large box whose top is at y = 0.
  GameObject* makeGround(int layer = 0) {
    GameObject* g = world.create("Ground");
    g->setLayer(layer);
    g->transform().setPosition({0, -0.5f, 0});
    g->addComponent<BoxCollider>().setSize({400, 1, 400});
    return g;
  }

  // A 2 m capsule standing with its feet at `feet`.
  WalkerController& makeWalker(const Vector3& feet, const std::string& name = "Walker") {
    GameObject* w = world.create(name);
    w->transform().setPosition(feet);
    auto& capsule = w->addComponent<CapsuleCollider>();
    capsule.setCenter({0, 1, 0});
    capsule.setRadius(0.4f);
    capsule.setHeight(2.0f);
    capsule.setMaterial({0.0f, 0.0f});
    auto& body = w->addComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setConstraints(RigidbodyConstraints::FreezeRotation);
    auto& in = w->addComponent<ScriptedWalkerInput>();
    auto& walker = w->addComponent<WalkerController>();
    if (!input) input = &in;
    return walker;
  }

  void steps(int n) { world.tick(n, kStep); }
  void seconds(float s) { steps(static_cast<int>(s / kStep + 0.5)); }

  TestWorld world;
  PhysicsWorld& physics;
  ScriptedWalkerInput* input = nullptr;
};

}  // namespace engine::test
