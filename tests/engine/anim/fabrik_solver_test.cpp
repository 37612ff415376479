// SPDX-License-Identifier: MIT
#include "engine/anim/fabrik_solver.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

namespace engine::test {
namespace {

// Two bones of length 1 along +X from the origin: a shoulder, an elbow and a hand.
std::vector<Vector3> straightArm() { return {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}; }

// A chain of n bones has n + 1 joints, and the size check comes first because the loop reads p[i +
// 1]. A failed ASSERT_EQ leaves only this helper; the calling test carries on.
void expectLengths(const std::vector<Vector3>& p, const std::vector<float>& lengths) {
  ASSERT_EQ(p.size(), lengths.size() + 1);
  for (size_t i = 0; i < lengths.size(); ++i)
    EXPECT_NEAR(magnitude(p[i + 1] - p[i]), lengths[i], 1e-4f) << "bone " << i;
}

TEST(FabrikChain, ReachesReachableTargetsKeepingRootAndBoneLengths) {
  struct Case {
    const char* name;
    std::vector<Vector3> joints;
    Vector3 target;
  };
  // Every target lies within the summed bone lengths. In the first case both bones are about 1.02
  // long, 2.04 together, and the target is about 1.44 from the root. A new case must keep to this,
  // or the chain can only stretch toward its target and the miss check fails.
  const Case cases[] = {
      {"bent arm", {{0, 0, 0}, {1, 0.2f, 0}, {2, 0, 0}}, {1.2f, 0.8f, 0}},
      {"behind the root", {{0, 0, 0}, {1, 0.2f, 0}, {2, 0, 0}}, {-0.5f, 0.5f, 0.3f}},
      {"four bones",
       {{0, 0, 0}, {0.5f, 0.1f, 0}, {1, 0, 0}, {2, 0.1f, 0}, {2.5f, 0, 0}},
       {1, 1.2f, 0.4f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Vector3> p = c.joints;
    std::vector<float> lengths;
    // Measured before the solve, because solveFabrik moves the joints of p in place and the
    // starting lengths would be lost.
    for (size_t i = 0; i + 1 < p.size(); ++i) lengths.push_back(magnitude(p[i + 1] - p[i]));
    float miss = solveFabrik(p, c.target, nullptr, {20, 0.001f});
    // The returned miss and the distance measured from the joints are checked separately, so the
    // solver must both reach the target and report it truthfully.
    EXPECT_LE(miss, 0.001f);
    EXPECT_LE(magnitude(p.back() - c.target), 0.001f);
    // Compared exactly, with no tolerance: the root has to stay put, not merely end up close to
    // where it began.
    EXPECT_EQ(p.front(), c.joints.front());
    expectLengths(p, lengths);
  }
}

TEST(FabrikChain, StretchesStraightTowardAnUnreachableTarget) {
  std::vector<Vector3> p = {{0, 0, 0}, {1, 0.3f, 0}, {2, 0, 0}};
  // Each bone is sqrt(1.09), about 1.044 long, so the stretched arm covers about 2.088 of the 10
  // units and the expected miss is about 7.912.
  const float first = magnitude(p[1] - p[0]), second = magnitude(p[2] - p[1]);
  const Vector3 target{0, 10, 0};
  float miss = solveFabrik(p, target, nullptr, {});
  EXPECT_NEAR(miss, 10 - first - second, 1e-4f);
  EXPECT_NEAR(p[1].x, 0, 1e-5f);
  EXPECT_NEAR(p[1].y, first, 1e-5f);
  EXPECT_NEAR(p[2].y, first + second, 1e-5f);
}

TEST(FabrikChain, BendsTheElbowTowardThePole) {
  // The target sits on the arm's own line, so only the pole decides which way it folds.
  for (const Vector3 pole : {Vector3(1, 5, 0), Vector3(1, -5, 0), Vector3(1, 0, 5)}) {
    // Gives each pole its own number in a failure message: 5, -5 and 50.
    SCOPED_TRACE(pole.y + pole.z * 10);
    std::vector<Vector3> p = straightArm();
    solveFabrik(p, {1.2f, 0, 0}, &pole, {20, 0.001f});
    EXPECT_NEAR(magnitude(p[2] - Vector3(1.2f, 0, 0)), 0, 0.002f);
    expectLengths(p, {1, 1});
    // The root is at the origin and the target on the X axis, so dropping the X part of the
    // elbow's position leaves the direction of the bend. With unit bones and a target at 1.2 the
    // elbow sits at x = 0.6, 0.8 off the axis. A dot product above 0.99 allows about 8 degrees
    // between bend and pole.
    const Vector3 side = normalizeSafe(projectOnPlane(p[1], Vec3::right));
    EXPECT_GT(glm::dot(side, normalizeSafe(projectOnPlane(pole, Vec3::right))), 0.99f);
  }
}

// Both solves start from the same joints and aim at the same reachable target, so only the
// settings can make the misses differ. The loose one may stop within 0.5 after a single iteration;
// the tight one has 30 iterations to get within 1e-4.
TEST(FabrikChain, IterationsStopAtTheTolerance) {
  std::vector<Vector3> loose = {{0, 0, 0}, {1, 0.2f, 0}, {2, 0, 0}};
  std::vector<Vector3> tight = loose;
  const Vector3 target{0.3f, 1.1f, 0.6f};
  float looseMiss = solveFabrik(loose, target, nullptr, {1, 0.5f});
  float tightMiss = solveFabrik(tight, target, nullptr, {30, 1e-4f});
  EXPECT_LE(tightMiss, 1e-4f);
  EXPECT_GT(looseMiss, tightMiss);
}

// shoulder (origin) -> elbow (1, 0, 0) -> hand (2, 0, 0), with the solver on the hand.
struct ArmRig {
  // Must stay the first member: the initialisers below call world.create, and members are
  // initialised in the order they are declared.
  TestWorld world;
  GameObject* shoulder = world.create("Shoulder");
  GameObject* elbow = world.create("Elbow", &shoulder->transform());
  GameObject* hand = world.create("Hand", &elbow->transform());
  GameObject* target = world.create("Target");
  GameObject* pole = world.create("Pole");
  FabrikSolver* solver = nullptr;
  ArmRig() {
    // Local positions are relative to the parent, so two offsets of 1 put the hand at x = 2.
    elbow->transform().setLocalPosition({1, 0, 0});
    hand->transform().setLocalPosition({1, 0, 0});
    solver = &hand->addComponent<FabrikSolver>();
    solver->setTarget(&target->transform());
    solver->setPole(&pole->transform());
    solver->setSettings({20, 0.001f});
    pole->transform().setPosition({1, 5, 0});
  }
};

TEST(FabrikSolverComponent, TurnsTheBonesSoTheHandReachesAndTakesTheTargetRotation) {
  ArmRig rig;
  // Two unit bones can fold to (1, 1, 0) in the XY plane with the elbow at (1, 0, 0) or at (0, 1,
  // 0). The pole at (1, 5, 0) picks the second, which is why the elbow's height separates the two.
  rig.target->transform().setPositionAndRotation({1, 1, 0}, euler(0, 90, 0));
  rig.world.tick();
  EXPECT_LE(magnitude(rig.hand->transform().position() - Vector3(1, 1, 0)), 0.002f);
  EXPECT_GT(rig.elbow->transform().position().y, 0.5f);  // bent up, toward the pole
  EXPECT_NEAR(magnitude(rig.elbow->transform().position()), 1, 1e-4f);
  EXPECT_LT(angle(rig.hand->transform().rotation(), euler(0, 90, 0)), 0.1f);
}

TEST(FabrikSolverComponent, SwitchedOffItLeavesTheAnimatedPose) {
  ArmRig rig;
  rig.target->transform().setPosition({1, 1, 0});
  // The target has been moved off the hand first, so a solver that still ran would visibly shift
  // the hand from (2, 0, 0).
  rig.solver->setEnabled(false);
  rig.world.tick();
  EXPECT_EQ(rig.hand->transform().position(), Vector3(2, 0, 0));
}

TEST(FabrikSolverComponent, RunsAfterEveryUpdateAndBeforeEveryLateUpdate) {
  // A pose writer made after the solver and a bone follower made before it: the follower
  // must still see the solved pose, whatever the creation order.
  ArmRig rig;
  struct Follower : Component {
    Transform* bone = nullptr;
    Vector3 seen{};
    void lateUpdate() override { seen = bone->position(); }
  };
  // Overwrites the shoulder's rotation in each update, as an animator would. A solve that ran
  // before this would lose its shoulder turn, and one that ran after lateUpdate would come too
  // late for the follower.
  struct PoseWriter : Component {
    Transform* bone = nullptr;
    void update() override { bone->setLocalRotation(Quaternion(1, 0, 0, 0)); }
  };
  auto& follower = rig.world.create("Follower")->addComponent<Follower>();
  follower.bone = &rig.hand->transform();
  rig.world.create("Animator")->addComponent<PoseWriter>().bone = &rig.shoulder->transform();
  rig.target->transform().setPosition({0.5f, 1.2f, 0});
  // The second frame starts from a pose already solved, which the writer disturbs again, so the
  // solver has to repeat its work each frame.
  rig.world.tick(2);
  EXPECT_LE(magnitude(follower.seen - Vector3(0.5f, 1.2f, 0)), 0.002f);
}

TEST(FabrikSolverComponent, AChainLongerThanTheHierarchyIsReportedAndLeftAlone) {
  ArmRig rig;
  // The rig has just the elbow and the shoulder above the hand, too few for five bones.
  rig.solver->setChainLength(5);
  rig.target->transform().setPosition({1, 1, 0});
  LogCapture log;
  // Three frames with the same bad setting must give one report in all, not one per frame.
  rig.world.tick(3);
  EXPECT_EQ(rig.hand->transform().position(), Vector3(2, 0, 0));
  int reports = 0;
  for (const auto& line : log.lines())
    if (line.message.find("wants 5 bones above it") != std::string::npos) ++reports;
  EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace engine::test
