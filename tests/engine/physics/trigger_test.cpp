// SPDX-License-Identifier: MIT
// Trigger messages: once per overlap, per object, on both sides, and an exit whenever the
// overlap ends, however it ends.
#include "tests/engine/physics/physics_fixture.hpp"

namespace engine::test {
namespace {

// Moves, disables, relayers and destroys colliders in a stepped physics world, then compares what
// the ContactProbe components logged with what should have been sent. The shared scene is a static
// trigger and a kinematic runner, each with a probe: a test calls build(), then enter(), then
// changes something and reads the probes. The member pointers are null until build() has run, so
// enter() must not come first. TriggerEndings takes the same path once for each way of ending an
// overlap, while the tests after it build their own scenes.
class TriggerTest : public PhysicsTest {
 protected:
  // A static trigger at the origin and a kinematic runner with two boxes, waiting at x = -5.
  void build() {
    zone = staticBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
    zoneProbe = &zone->addComponent<ContactProbe>();
    runner = world.create("Runner");
    runner->transform().setPosition({-5, 0, 0});
    // The two boxes differ only in their y offset, so a move along x brings both into the zone in
    // the same step. That is what puts the one-message-per-object rule to the test.
    first = &runner->addComponent<BoxCollider>();
    first->setSize({0.5f, 0.5f, 0.5f});
    first->setCenter({0, 0.3f, 0});
    second = &runner->addComponent<BoxCollider>();
    second->setSize({0.5f, 0.5f, 0.5f});
    second->setCenter({0, -0.3f, 0});
    runner->addComponent<Rigidbody>().setIsKinematic(true);
    runnerProbe = &runner->addComponent<ContactProbe>();
    // Stepping with the runner still outside gives the later move a settled scene to start from.
    steps(2);
  }
  void enter() {
    runner->transform().setPosition({0, 0, 0});
    steps(2);
  }

  GameObject* zone = nullptr;
  GameObject* runner = nullptr;
  BoxCollider* first = nullptr;
  BoxCollider* second = nullptr;
  ContactProbe* zoneProbe = nullptr;
  ContactProbe* runnerProbe = nullptr;
};

TEST_F(TriggerTest, TwoCollidersOfOneObjectEnteringTogetherGiveOneEnterOnEachSide) {
  build();
  enter();
  // Comparing the whole log, not a count, also catches a second enter from the other box or a
  // stray message of another kind.
  EXPECT_EQ(zoneProbe->log, std::vector<std::string>{"triggerEnter:Runner"});
  EXPECT_EQ(runnerProbe->log, std::vector<std::string>{"triggerEnter:Zone"});
  // Stays are counted apart from the log, which is why the log above can hold a single entry while
  // this is above zero.
  EXPECT_GT(zoneProbe->stays, 0);
  runner->transform().setPosition({5, 0, 0});
  steps(2);
  EXPECT_EQ(zoneProbe->log,
            (std::vector<std::string>{"triggerEnter:Runner", "triggerExit:Runner"}));
  EXPECT_EQ(runnerProbe->count("triggerExit:Zone"), 1);
}

TEST_F(TriggerTest, OneColliderLeavingWhileTheOtherStaysIsNoExit) {
  build();
  enter();
  // One box off, one still inside: the pair of objects goes on overlapping, so the zone must hear
  // nothing yet.
  second->setEnabled(false);
  steps(2);
  EXPECT_EQ(zoneProbe->count("triggerExit:Runner"), 0);
  // No step follows before the check: the exit has to be sent from within setEnabled(false)
  // itself.
  first->setEnabled(false);
  EXPECT_EQ(zoneProbe->count("triggerExit:Runner"), 1);
}

TEST_F(TriggerTest, ALayerTheMatrixExcludesGetsNoEnter) {
  std::string error;
  // Trigger lists Default alone, so Player on layer 8 is left out of its collisions.
  ASSERT_TRUE(PhysicsLayers::loadFromText(R"({
    "layers": { "0": "Default", "8": "Player", "13": "Trigger" },
    "collisions": { "Trigger": ["Default"] } })",
                                          "t.json", error))
      << error;
  build();
  // The layers are set while the runner is still at x = -5; done after enter(), the overlap would
  // already have been reported.
  zone->setLayer(13);
  runner->setLayer(8);
  enter();
  EXPECT_TRUE(zoneProbe->log.empty());
  EXPECT_TRUE(runnerProbe->log.empty());
  // Back on a layer that collides: the overlap starts.
  runner->setLayer(0);
  // The runner has not moved since enter(), so the enter can come only from the change of layer.
  steps(2);
  EXPECT_EQ(zoneProbe->log, std::vector<std::string>{"triggerEnter:Runner"});
}

TEST_F(TriggerTest, ChangingALayerInsideTheTriggerEndsTheOverlap) {
  std::string error;
  // The empty list leaves HoopJoints colliding with nothing, so moving the runner to layer 12 must
  // end an overlap that is under way.
  ASSERT_TRUE(PhysicsLayers::loadFromText(R"({
    "layers": { "0": "Default", "12": "HoopJoints" },
    "collisions": { "HoopJoints": [] } })",
                                          "t.json", error));
  build();
  enter();
  runner->setLayer(12);
  steps(2);
  EXPECT_EQ(zoneProbe->count("triggerExit:Runner"), 1);
}

enum class Ending {
  DisableRunnerColliders,
  DestroyRunner,
  DeactivateRunner,
  DisableZone,
  DestroyZone
};

// A false flag makes no claim of silence: the test then skips the exit check for that side, whose
// object or colliders were the ones taken away.
struct EndingCase {
  const char* name;
  Ending ending;
  bool zoneHearsExit;    // the zone is told the runner left
  bool runnerHearsExit;  // the runner is told it left the zone
};

class TriggerEndings : public TriggerTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(TriggerEndings, SendAnExitToTheOtherSide) {
  build();
  enter();
  // Without this enter there would be no overlap to end, and the exit counts below would prove
  // nothing.
  ASSERT_EQ(zoneProbe->count("triggerEnter:Runner"), 1);
  switch (GetParam().ending) {
    case Ending::DisableRunnerColliders:
      // Both boxes have to go off, since one left on would keep the overlap alive.
      first->setEnabled(false);
      second->setEnabled(false);
      break;
    case Ending::DestroyRunner:
      destroy(runner);
      break;
    case Ending::DeactivateRunner:
      runner->setActive(false);
      break;
    case Ending::DisableZone:
      zone->getComponent<BoxCollider>()->setEnabled(false);
      break;
    case Ending::DestroyZone:
      destroy(zone);
      break;
  }
  // Taken before the next steps, the refs turn false once their probe is destroyed, so the checks
  // can ask whether it still exists instead of reading through a raw pointer.
  Ref<ContactProbe> zp(zoneProbe), rp(runnerProbe);
  steps(3);
  if (GetParam().zoneHearsExit) {
    ASSERT_TRUE(zp);
    EXPECT_EQ(zp->count("triggerExit:Runner"), 1);
  }
  if (GetParam().runnerHearsExit) {
    ASSERT_TRUE(rp);
    EXPECT_EQ(rp->count("triggerExit:Zone"), 1);
  }
  // In the DestroyZone case the probe may be gone by now, hence the test of the ref first.
  if (zp) {
    EXPECT_EQ(zp->count("triggerEnter:Runner"), 1) << "no second enter";
  }
}

// The lambda turns each case's name into the test's suffix, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerEndings,
    ::testing::Values(EndingCase{"DisableRunnerColliders", Ending::DisableRunnerColliders, true,
                                 false},
                      EndingCase{"DestroyRunner", Ending::DestroyRunner, true, false},
                      EndingCase{"DeactivateRunner", Ending::DeactivateRunner, true, false},
                      EndingCase{"DisableZone", Ending::DisableZone, false, true},
                      EndingCase{"DestroyZone", Ending::DestroyZone, false, true}),
    [](const auto& param) { return std::string(param.param.name); });

// Switches its own collider off and destroys what entered, from inside the message.
class OneShot : public Component {
 public:
  int fired = 0;

 protected:
  void onTriggerEnter(Collider& other) override {
    ++fired;
    // Switching off during the first message must also silence the enters of the other balls that
    // arrived in the same step.
    getComponent<Collider>()->setEnabled(false);
    destroy(&other.gameObject());
  }
};

TEST_F(TriggerTest, AHandlerMaySwitchTheTriggerOffAndDestroyTheOther) {
  GameObject* pickup = staticBox("Pickup", {0, 0, 0}, {2, 2, 2}, true);
  auto& shot = pickup->addComponent<OneShot>();
  std::vector<Ref<GameObject>> balls;
  for (int i = 0; i < 3; ++i) {
    // The balls wait at y = 3, at x = 0, 0.2 and 0.4, and are later lowered by 3 together, so all
    // three reach the trigger in one step. Gravity is off to keep them level until then.
    GameObject* b = ball("Ball", {0.2f * static_cast<float>(i), 3, 0});
    body(b).setUseGravity(false);
    balls.emplace_back(b);
  }
  steps(1);
  for (auto& b : balls) b->transform().setPosition(b->transform().position() - Vector3(0, 3, 0));
  steps(3);
  EXPECT_EQ(shot.fired, 1);
  int alive = 0;
  // A ref to a destroyed ball is false. One message destroys one ball, so 3 - 1 = 2 remain.
  for (auto& b : balls) alive += b ? 1 : 0;
  EXPECT_EQ(alive, 2);
}

TEST_F(TriggerTest, TriggerOnAChildOfABodyTellsTheBodysObject) {
  GameObject* zone2 =
      staticBox("Zone", {0, 0, 0}, {2, 2, 2});  // solid: only the child is a trigger
  (void)zone2;
  GameObject* root = world.create("Player");
  root->transform().setPosition({0, 5, 0});
  root->addComponent<Rigidbody>().setIsKinematic(true);
  auto& rootProbe = root->addComponent<ContactProbe>();
  GameObject* sensor = world.create("Sensor", &root->transform());
  auto& sc = sensor->addComponent<SphereCollider>();
  sc.setIsTrigger(true);
  auto& sensorProbe = sensor->addComponent<ContactProbe>();
  steps(2);
  // The sensor has no Rigidbody of its own; its collider belongs to the one on the parent, which
  // is why the parent is told as well.
  EXPECT_EQ(sc.attachedRigidbody(), root->getComponent<Rigidbody>());
  root->transform().setPosition({0, 0.5f, 0});
  steps(2);
  EXPECT_EQ(sensorProbe.count("triggerEnter:Zone"), 1);
  EXPECT_EQ(rootProbe.count("triggerEnter:Zone"), 1);
}

TEST_F(TriggerTest, StaticTriggerAndStaticColliderDoNotReport) {
  staticBox("Wall", {0, 0, 0}, {2, 2, 2});
  GameObject* zone2 = staticBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
  auto& probe = zone2->addComponent<ContactProbe>();
  // The boxes coincide, but neither has been given a Rigidbody, so no step may report them.
  steps(3);
  EXPECT_TRUE(probe.log.empty());
}

TEST_F(TriggerTest, MovingAStaticTriggerOntoARestingBodyReportsIt) {
  ground();
  GameObject* b = ball("Ball", {0, 0.5f, 0});
  seconds(3.0f);  // asleep by now
  // The zone starts 10 units away so that the overlap begins with its move, at a time when the
  // ball itself is at rest and does nothing to bring the pair to notice.
  GameObject* zone2 = staticBox("Zone", {10, 0.5f, 0}, {2, 2, 2}, true);
  auto& probe = zone2->addComponent<ContactProbe>();
  steps(2);
  zone2->transform().setPosition({0, 0.5f, 0});
  steps(2);
  EXPECT_EQ(probe.count("triggerEnter:Ball"), 1);
  (void)b;
}

}  // namespace
}  // namespace engine::test
