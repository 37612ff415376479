// SPDX-License-Identifier: MIT
// One physics step of a level-sized world: a 20,000-triangle road, 300 static boxes,
// 100 pickup triggers and 50 bodies running along the road.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"

namespace {

using namespace engine;

constexpr int kAcross = 10;    // quads across the road
constexpr int kAlong = 1000;   // quads along it: 10 × 1000 × 2 = 20,000 triangles
constexpr float kCell = 1.0f;  // metres per quad
constexpr float kRoadLength = kAlong * kCell;

// Used for the mesh and for placing objects, so they follow the same surface. The wave is 0.5 m
// high and repeats about every 126 m.
float roadHeight(float z) { return 0.5f * std::sin(z * 0.05f); }

std::shared_ptr<const TriangleMesh> roadMesh() {
  auto mesh = std::make_shared<TriangleMesh>();
  for (int j = 0; j <= kAlong; ++j) {
    for (int i = 0; i <= kAcross; ++i) {
      float z = static_cast<float>(j) * kCell;
      mesh->vertices.push_back(
          {(static_cast<float>(i) - kAcross * 0.5f) * kCell, roadHeight(z), z});
    }
  }
  // A row of 10 quads has 11 vertices, hence the + 1: at(2, 3) is 3 * 11 + 2 = 35. It relies on
  // the vertices being stored row by row, as above.
  auto at = [](int i, int j) { return static_cast<uint32_t>(j * (kAcross + 1) + i); };
  for (int j = 0; j < kAlong; ++j) {
    for (int i = 0; i < kAcross; ++i) {
      // Both triangles of a quad list their corners so that the cross product of their edges
      // points up. Swapping two corners in one of them would turn its face downwards.
      mesh->indices.insert(mesh->indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j)});
      mesh->indices.insert(mesh->indices.end(), {at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
    }
  }
  return mesh;
}

class Level {
 public:
  Level() : physics(engine.addModule<PhysicsWorld>()) {
    // Seeded before anything is placed, so the layout repeats from run to run. drive() draws from
    // the same generator.
    Random::initState(7);
    GameObject* road = GameObject::create("Road");
    road->addComponent<MeshCollider>().setMesh(roadMesh());
    for (int i = 0; i < 300; ++i) {
      // Walls and props beside the road, and every third one an obstacle on it.
      float z = 5.0f + static_cast<float>(i) * (kRoadLength - 10.0f) / 300.0f;
      // Boxes 0, 3, 6 and so on land on the road within 3 m of its middle. The others stand at 6
      // m, odd ones left and even ones right; being 1.5 m wide, they start at 5.25 m, just clear
      // of the road's edge at 5 m.
      float x = i % 3 == 0 ? Random::range(-3.0f, 3.0f) : (i % 2 ? -6.0f : 6.0f);
      GameObject* o = GameObject::create("Box");
      o->transform().setPosition({x, roadHeight(z) + 0.5f, z});
      o->addComponent<BoxCollider>().setSize({i % 3 == 0 ? 1.0f : 1.5f, 1.0f, 1.0f});
    }
    for (int i = 0; i < 100; ++i) {
      float z = 3.0f + static_cast<float>(i) * (kRoadLength - 10.0f) / 100.0f;
      GameObject* o = GameObject::create("Pickup");
      o->transform().setPosition({Random::range(-4.0f, 4.0f), roadHeight(z) + 0.8f, z});
      auto& c = o->addComponent<BoxCollider>();
      c.setSize({1.2f, 1.6f, 0.4f});
      c.setIsTrigger(true);
    }
    for (int i = 0; i < 50; ++i) {
      // Runners start 4 m apart, from 2 m to 198 m, and 1.5 m above the surface, so they first
      // have to drop.
      float z = 2.0f + static_cast<float>(i) * 4.0f;
      GameObject* o = GameObject::create("Runner");
      o->transform().setPosition({Random::range(-4.0f, 4.0f), roadHeight(z) + 1.5f, z});
      switch (i % 3) {
        case 0:
          o->addComponent<SphereCollider>();
          break;
        case 1:
          o->addComponent<BoxCollider>().setSize({0.6f, 0.6f, 0.6f});
          break;
        default:
          o->addComponent<CapsuleCollider>().setRadius(0.3f);
          break;
      }
      bodies.push_back(&o->addComponent<Rigidbody>());
    }
    // Two simulated seconds, with the runners already driven. This has to come after the loop that
    // fills `bodies`.
    for (int i = 0; i < 100; ++i) step();  // settle onto the road
  }

  // Keeps the runners running, the way the walker drives the character.
  void drive() {
    for (Rigidbody* rb : bodies) {
      Vector3 v = rb->velocity();
      // Tops up only a runner that has slowed: 5.9 becomes 8, while 7 is left alone. Keeping x and
      // y preserves falling and sideways knocks.
      if (v.z < 6.0f) rb->setVelocity({v.x, v.y, 8.0f});
      // Sends a runner back to the first 52 m once it passes 980 m or falls below the road, so the
      // load lasts for any number of iterations.
      if (rb->position().z > kRoadLength - 20.0f || rb->position().y < -5.0f) {
        float z = 2.0f + Random::range(0.0f, 50.0f);
        rb->transform().setPosition({0, roadHeight(z) + 1.0f, z});
      }
    }
  }
  void step() {
    drive();
    physics.fixedStep(0.02f);
  }

  // Must stay declared before `physics`: members are initialised in declaration order, and the
  // constructor gets the world from the engine.
  Engine engine;
  PhysicsWorld& physics;
  std::vector<Rigidbody*> bodies;
};

void BM_PhysicsStep(benchmark::State& state) {
  Level level;
  for (auto _ : state) level.step();
  // Read once after the loop, so the counters show the state after the last step and not an
  // average.
  PhysicsWorldStats st = level.physics.stats();
  state.counters["bodies"] = static_cast<double>(st.bodies);
  state.counters["static"] = static_cast<double>(st.staticColliders);
  state.counters["triggers"] = static_cast<double>(st.triggers);
  state.counters["contacts"] = static_cast<double>(st.collisionContacts);
  state.counters["overlaps"] = static_cast<double>(st.triggerOverlaps);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMillisecond);

void BM_GroundRay(benchmark::State& state) {
  Level level;
  float z = 0;
  RaycastHit hit;
  for (auto _ : state) {
    // The world isn't stepped here, so only the rays and their small setup are timed. The largest
    // z is about 998.4, which keeps the rays over the 1000 m road.
    z = z > kRoadLength - 2 ? 1.0f : z + 0.37f;
    benchmark::DoNotOptimize(Physics::raycast({0.3f, roadHeight(z) + 1.0f, z}, {0, -1, 0}, 10,
                                              Physics::kAllLayers, hit));
  }
}
BENCHMARK(BM_GroundRay)->Unit(benchmark::kMicrosecond);

}  // namespace
