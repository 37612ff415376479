// SPDX-License-Identifier: MIT
// Cost of one physics step with 20 walkers running on a generated road: their input reads,
// ground rays and velocity writes, and the world step that moves them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/movement/walker_controller.hpp"
#include "engine/movement/walker_input_source.hpp"
#include "engine/path/bezier_path.hpp"
#include "engine/path/road_mesh_generator.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"

namespace {

using namespace engine;

class SteadyInput : public WalkerInputSource {
 public:
  float horizontal = 0.0f;
  float GetHorizontalMovementInput() override { return horizontal; }
  float GetVerticalMovementInput() override { return 1.0f; }
  bool IsJumpKeyPressed() override { return false; }
};

// Drives a body straight on with no ground check: the physics cost of moving bodies alone.
class PlainPusher : public Component {
 public:
  Rigidbody* body = nullptr;
  float speed = 8.0f;

 protected:
  void fixedUpdate() override { body->setVelocity({0, 0, speed}); }
};

enum class Driver { Walkers, Pushers, None };

void walkers(benchmark::State& state, Driver driver) {
  Random::initState(1);
  Engine engine;
  engine.addModule<PhysicsWorld>();
  // A 400 m winding road, wide enough for a pack of runners.
  GameObject* track = GameObject::create("Track");
  auto& path = track->addComponent<BezierPath>();
  std::vector<Vector3> anchors;
  for (int k = 0; k <= 40; ++k) {
    anchors.push_back({6.0f * std::sin(k * 0.5f), 0.5f * std::sin(k * 0.2f), 10.0f * k});
  }
  path.fromPoints(anchors, false);
  track->addComponent<MeshCollider>();
  auto& road = track->addComponent<RoadMeshGenerator>();
  road.setRoadWidth(8.0f);
  road.setPath(&path);

  std::vector<WalkerController*> all;
  for (int i = 0; i < 20; ++i) {
    GameObject* w = GameObject::create("Walker");
    float d = 5.0f + 2.0f * (i / 5);
    Vector3 start = path.pointAtDistance(d) + path.normalAtDistance(d) * (-4.0f + 2.0f * (i % 5));
    w->transform().setPosition(start + Vector3(0, 0.05f, 0));
    auto& capsule = w->addComponent<CapsuleCollider>();
    capsule.setCenter({0, 1, 0});
    capsule.setRadius(0.4f);
    capsule.setMaterial({0.0f, 0.0f});
    auto& body = w->addComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setConstraints(RigidbodyConstraints::FreezeRotation);
    auto& input = w->addComponent<SteadyInput>();
    input.horizontal = 0.1f * static_cast<float>((i % 3) - 1);
    auto& walker = w->addComponent<WalkerController>();
    walker.setMovementSpeed(8.0f);
    walker.setEnabled(driver == Driver::Walkers);
    auto& pusher = w->addComponent<PlainPusher>();
    pusher.body = &body;
    pusher.setEnabled(driver == Driver::Pushers);
    all.push_back(&walker);
  }
  // Settle on the road, then measure one 0.02 s tick: one fixed step, walkers included.
  for (int i = 0; i < 25; ++i) engine.tick(0.02);
  int grounded = 0;
  for (auto* w : all) grounded += w->isGrounded() ? 1 : 0;
  for (auto _ : state) engine.tick(0.02);
  state.counters["grounded"] = grounded;
  state.counters["road_triangles"] = static_cast<double>(road.geometry().triangleCount());
}

void BM_PhysicsStep20Walkers(benchmark::State& state) { walkers(state, Driver::Walkers); }
BENCHMARK(BM_PhysicsStep20Walkers)->Unit(benchmark::kMicrosecond)->Iterations(200);

// The same bodies pushed along without ground checks: the difference to the walkers is the
// walkers' own cost (input, rays, slope), the rest is the physics of moving bodies.
void BM_PhysicsStep20Pushed(benchmark::State& state) { walkers(state, Driver::Pushers); }
BENCHMARK(BM_PhysicsStep20Pushed)->Unit(benchmark::kMicrosecond)->Iterations(200);

// Resting bodies, nothing driving them.
void BM_PhysicsStep20Resting(benchmark::State& state) { walkers(state, Driver::None); }
BENCHMARK(BM_PhysicsStep20Resting)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
