// SPDX-License-Identifier: MIT
// A headless engine with a physics world, stepped one physics step at a time, builders
// for the usual test objects, and a probe that records physics messages.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "tests/support/test_world.hpp"

namespace engine::test {

// Records "<kind>:<other object's name>" for every physics message its object receives.
class ContactProbe : public Component {
 public:
  std::vector<std::string> log;
  std::vector<Collision> enters;
  int stays = 0;

  int count(const std::string& entry) const {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
  }

 protected:
  void onTriggerEnter(Collider& other) override { log.push_back("triggerEnter:" + other.name()); }
  void onTriggerStay(Collider&) override { ++stays; }
  void onTriggerExit(Collider& other) override { log.push_back("triggerExit:" + other.name()); }
  void onCollisionEnter(Collision& c) override {
    log.push_back("collisionEnter:" + (c.gameObject() ? c.gameObject()->name() : "?"));
    enters.push_back(c);
  }
  void onCollisionExit(Collision& c) override {
    log.push_back("collisionExit:" + (c.gameObject() ? c.gameObject()->name() : "?"));
  }
};

// A flat square of `cells` × `cells` quads (two triangles each), `size` wide, at height y.
inline std::shared_ptr<const TriangleMesh> gridMesh(int cells, float size, float y = 0.0f) {
  auto mesh = std::make_shared<TriangleMesh>();
  float step = size / static_cast<float>(cells);
  float origin = -size * 0.5f;
  for (int z = 0; z <= cells; ++z) {
    for (int x = 0; x <= cells; ++x) {
      mesh->vertices.push_back(
          {origin + static_cast<float>(x) * step, y, origin + static_cast<float>(z) * step});
    }
  }
  auto at = [&](int x, int z) { return static_cast<uint32_t>(z * (cells + 1) + x); };
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) {
      // Counter-clockwise seen from above, so the faces point up.
      mesh->indices.insert(mesh->indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z)});
      mesh->indices.insert(mesh->indices.end(), {at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
    }
  }
  return mesh;
}

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : physics(world.engine().addModule<PhysicsWorld>()) { PhysicsLayers::reset(); }
  ~PhysicsTest() override { PhysicsLayers::reset(); }

  // Exactly `n` physics steps of 0.02 s (one per frame).
  void steps(int n) { world.tick(n, 0.02); }
  void seconds(float s) { steps(static_cast<int>(s / 0.02f + 0.5f)); }

  GameObject* staticBox(const std::string& name, const Vector3& position, const Vector3& size,
                        bool trigger = false) {
    GameObject* o = world.create(name);
    o->transform().setPosition(position);
    auto& c = o->addComponent<BoxCollider>();
    c.setSize(size);
    c.setIsTrigger(trigger);
    return o;
  }
  GameObject* ground(float topY = 0.0f) {
    return staticBox("Ground", {0, topY - 0.5f, 0}, {100, 1, 100});
  }
  GameObject* ball(const std::string& name, const Vector3& position, float radius = 0.5f,
                   float mass = 1.0f) {
    GameObject* o = world.create(name);
    o->transform().setPosition(position);
    o->addComponent<SphereCollider>().setRadius(radius);
    o->addComponent<Rigidbody>().setMass(mass);
    return o;
  }
  static Rigidbody& body(GameObject* o) { return *o->getComponent<Rigidbody>(); }

  TestWorld world;
  PhysicsWorld& physics;
};

}  // namespace engine::test
