// SPDX-License-Identifier: MIT
// Bodies drawn between physics steps: in the render phase a dynamic body (and what rides on
// it) stands between its last two steps, by Time::fixedStepFraction; before and after that
// phase its transform is its physics pose, and how it is drawn never changes how it moves.
#include <functional>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/physics/rigidbody.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

namespace engine::test {
namespace {

class DrawnPoseTest : public PhysicsTest {
 protected:
  DrawnPoseTest() : probe(world.engine().addModule<RenderPhaseProbe>()) {}
  // 60 Hz frames over 50 Hz steps: most frames have one step, one in six none.
  void frame() { world.tick(1, 1.0 / 60.0); }
  RenderPhaseProbe& probe;
};

// Three balls side by side, far enough apart never to touch, dropped together, each under a
// turned holder and spinning: one drawn between its steps, one ahead of its latest step, one
// at it. The same drop with every ball drawn at its steps is the reference: how a ball is
// drawn must not move a bit of how it moves.
struct Drop {
  struct Ball {
    RigidbodyInterpolation mode;
    float x;
    GameObject* object = nullptr;
    Vector3 from{0, 0, 0}, to{0, 0, 0}, drawn{0, 0, 0}, drawnChild{0, 0, 0};
    Quaternion drawnTurn{1, 0, 0, 0};
  };
  std::vector<Ball> balls;
  // Each frame's local poses after the frame, ball by ball.
  std::vector<Vector3> localPositions;
  std::vector<Quaternion> localRotations;

  explicit Drop(bool drawnBetween) {
    const auto mode = [drawnBetween](RigidbodyInterpolation m) {
      return drawnBetween ? m : RigidbodyInterpolation::None;
    };
    balls = {{mode(RigidbodyInterpolation::Interpolate), 0.0f},
             {mode(RigidbodyInterpolation::Extrapolate), 10.0f},
             {RigidbodyInterpolation::None, 20.0f}};
  }

  // Runs the drop; `check` is called after each frame with whether a step came in it.
  void run(const std::function<void(Drop&, bool stepped)>& check) {
    PhysicsLayers::reset();
    TestWorld world;
    world.engine().addModule<PhysicsWorld>();
    auto& probe = world.engine().addModule<RenderPhaseProbe>();
    for (Ball& b : balls) {
      GameObject* holder = world.create("Holder");
      holder->transform().setPositionAndRotation({b.x, 0, 0}, euler(20, 35, 10));
      b.object = world.create("Ball", &holder->transform());
      b.object->transform().setPositionAndRotation({b.x, 20, 0}, identityRotation());
      b.object->addComponent<SphereCollider>().setRadius(0.5f);
      auto& rb = b.object->addComponent<Rigidbody>();
      rb.setInterpolation(b.mode);
      rb.setAngularVelocity({0.5f, 3.0f, 1.0f});
      // A picture on the ball, as a hoop's ring rides on its body.
      world.create("Picture", &b.object->transform())->transform().setLocalPosition({0, 1, 0});
    }
    probe.onRender = [this] {
      for (Ball& b : balls) {
        b.drawn = b.object->transform().position();
        b.drawnTurn = b.object->transform().rotation();
        b.drawnChild = b.object->transform().getChild(0)->position();
      }
    };
    // 60 Hz frames over 50 Hz steps: most frames have one step, one in six none. A few
    // steps first: a body's first step has no step before it to start from.
    for (int i = 0; i < 5; ++i) world.tick(1, 1.0 / 60.0);
    for (Ball& b : balls) b.from = b.to = b.object->getComponent<Rigidbody>()->position();
    for (int i = 0; i < 90; ++i) {
      world.tick(1, 1.0 / 60.0);
      const bool stepped = world.engine().stats().fixedStepsLastFrame > 0;
      for (Ball& b : balls) {
        const Vector3 now = b.object->getComponent<Rigidbody>()->position();
        if (stepped) {
          b.from = b.to;
          b.to = now;
        }
        localPositions.push_back(b.object->transform().localPosition());
        localRotations.push_back(b.object->transform().localRotation());
      }
      check(*this, stepped);
    }
    PhysicsLayers::reset();
  }
};

TEST(DrawnPose, ADynamicBodyIsDrawnBetweenItsLastTwoStepsAndMovesAsIfItWereNot) {
  int framesWithoutStep = 0, framesBetween = 0;
  Drop drawn(true);
  drawn.run([&](Drop& d, bool stepped) {
    framesWithoutStep += stepped ? 0 : 1;
    const float f = Time::fixedStepFraction();
    framesBetween += f > 0.05f && f < 0.95f ? 1 : 0;
    for (const Drop::Ball& b : d.balls) {
      SCOPED_TRACE(static_cast<int>(b.mode));
      const float k = b.mode == RigidbodyInterpolation::Interpolate   ? f
                      : b.mode == RigidbodyInterpolation::Extrapolate ? 1.0f + f
                                                                      : 1.0f;
      EXPECT_LT(glm::distance(b.drawn, glm::mix(b.from, b.to, k)), 1e-4f);
      EXPECT_LT(glm::distance(b.drawnChild, b.drawn + b.drawnTurn * Vector3(0, 1, 0)), 1e-4f)
          << "what rides on the body is drawn with it";
      // Outside the render phase the transform is on the physics pose.
      EXPECT_LT(glm::distance(b.object->transform().position(), b.to), 1e-5f);
    }
    // Between steps means between: the interpolated ball never leaves the segment.
    const Drop::Ball& b = d.balls[0];
    EXPECT_LE(glm::distance(b.drawn, b.to), glm::distance(b.from, b.to) + 1e-4f);
  });
  EXPECT_GT(framesWithoutStep, 0) << "the run must have frames with no physics step";
  EXPECT_GT(framesBetween, 30) << "and frames that fall between two steps";

  Drop reference(false);
  reference.run([](Drop&, bool) {});
  ASSERT_EQ(drawn.localPositions.size(), reference.localPositions.size());
  for (size_t i = 0; i < drawn.localPositions.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(drawn.localPositions[i], reference.localPositions[i]);
    ASSERT_EQ(drawn.localRotations[i], reference.localRotations[i]);
  }
}

// Moves its object every frame in update, after the physics steps of the frame.
class Teleporter : public Component {
 public:
  Vector3 to{0, 0, 0};

 protected:
  void update() override {
    to += Vector3(0.37f, 0, 0);
    transform().setPosition(to);
  }
};

TEST_F(DrawnPoseTest, WhatTheGameMovesItselfIsDrawnWhereTheGamePutsIt) {
  struct Case {
    const char* what;
    bool kinematic;
    bool teleported;
    GameObject* ball = nullptr;
    Vector3 drawn{0, 0, 0};
  };
  Case cases[] = {{"a dynamic body moved since its step", false, true},
                  {"a kinematic body", true, true},
                  {"a body at rest", false, false}};
  float x = 0;
  for (Case& c : cases) {
    c.ball = ball(c.what, {x, 0.5f, 0});
    x += 100;
    body(c.ball).setUseGravity(false);
    body(c.ball).setIsKinematic(c.kinematic);
    if (c.teleported) c.ball->addComponent<Teleporter>().to = c.ball->transform().position();
  }
  probe.onRender = [&] {
    for (Case& c : cases) c.drawn = c.ball->transform().position();
  };
  for (int i = 0; i < 30; ++i) {
    frame();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(c.drawn, c.ball->transform().position());
    }
  }
}

}  // namespace
}  // namespace engine::test
