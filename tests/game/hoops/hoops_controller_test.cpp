// SPDX-License-Identifier: MIT
// The hoop stack: which point takes a hoop, the stacking geometry, taking and throwing
// off, the timed batches, and hoops destroyed while carried.
#include "game/hoops/hoops_controller.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/hoops/hoop.hpp"
#include "tests/game/hoops/hoops_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using hoops_test::Capacities;
using hoops_test::Carrier;

// Makes one call per hoop because the first hoop of a batch is added inside the call. A single
// batch of several would need a frame between hoops, whereas this way the counts can be checked
// without ticking the world.
void addOne(Carrier& c, int times = 1) {
  for (int i = 0; i < times; ++i) c.hoops->addHoops(1, 0);
}

TEST(HoopsController, TheWaistFillsFirstThenPointsWithRoomAndThenTheWaistAgain) {
  // One row gives the room at each point, how many hoops are added one by one, and the counts that
  // must result.
  struct Case {
    Capacities capacities;
    int hoops;
    std::vector<int> expected;  // spine, left hand, right hand
  };
  // In the last row the waist has room for none, so two hoops fill the left hand and the third
  // goes to the waist anyway, giving 1, 2, 0. With room for 2, 1, 1 and five hoops, the fifth
  // finds every point full and makes the waist 3.
  const Case cases[] = {
      {{3, 0, 0}, 3, {3, 0, 0}},
      {{3, 0, 0}, 6, {6, 0, 0}},  // full everywhere: the waist has no upper limit
      {{2, 1, 1}, 2, {2, 0, 0}},
      {{2, 1, 1}, 4, {2, 1, 1}},  // the third and fourth go one to each hand
      {{2, 1, 1}, 5, {3, 1, 1}},
      {{0, 2, 0}, 3, {1, 2, 0}},
  };
  for (const Case& k : cases) {
    Carrier c(k.capacities);
    addOne(c, k.hoops);
    EXPECT_EQ(c.counts(), k.expected)
        << "capacities " << k.capacities.spine << "," << k.capacities.leftHand << ","
        << k.capacities.rightHand << " with " << k.hoops << " hoops";
    EXPECT_EQ(c.hoops->HoopsCount(), k.hoops);
  }
}

// Once the waist is full a hoop goes to a hand at random, but a run played again from its
// seed (a replay, the same --autoplay seed) must send the hoops to the same hands.
TEST(HoopsController, TheHandsAHoopGoesToComeOutTheSameForTheSameSeed) {
  // The seed is set before the carrier is built, so random draws made while building repeat as
  // well. Room for 1, 4, 4 takes exactly the nine hoops added, which keeps the waist from taking a
  // second one.
  auto hands = [](uint32_t seed) {
    engine::Random::initState(seed);
    Carrier c({1, 4, 4});
    std::string order;
    for (int i = 0; i < 9; ++i) {
      const int left = c.left->HoopsCount();
      addOne(c);
      // The first hoop fills the waist and is left out, so the string has eight letters. A hoop
      // that did not raise the left count must have gone right.
      if (i > 0) order += c.left->HoopsCount() > left ? 'L' : 'R';
    }
    return order;
  };
  const std::string first = hands(7);
  EXPECT_EQ(first.size(), 8u);
  EXPECT_EQ(hands(7), first);
  EXPECT_EQ(hands(7), first) << "a third run too";
}

TEST(HoopsController, HoopsHangOffTheRotatorAxisAtSuccessivePhasesAndHeights) {
  Carrier c({5, 0, 0});
  addOne(c, 3);
  std::vector<game::Hoop*> hoops = c.hoops->Hoops();
  ASSERT_EQ(hoops.size(), 3u);
  // The fixture sets the smallest and largest angle step both to 30 degrees, which makes the
  // random phase predictable. The hoop at index 2 sits at 60 degrees, so x is 0.2 * 0.5 = 0.1, y
  // is 0.2 and z is about 0.173.
  for (size_t i = 0; i < hoops.size(); ++i) {
    engine::Transform& t = hoops[i]->transform();
    EXPECT_EQ(t.parent(), &c.spine->Rotator()->transform());
    const float a = glm::radians(30.0f * static_cast<float>(i));
    EXPECT_NEAR(t.localPosition().x, 0.2f * std::cos(a), 1e-4f) << i;
    EXPECT_NEAR(t.localPosition().y, 0.1f * static_cast<float>(i), 1e-4f) << i;
    EXPECT_NEAR(t.localPosition().z, 0.2f * std::sin(a), 1e-4f) << i;
    EXPECT_FALSE(hoops[i]->Body()) << "carried hoops are no bodies";
  }
  // The angle held by the point is the phase the next hoop will get: three steps of 30 degrees.
  EXPECT_FLOAT_EQ(c.spine->CurrentAngle(), 90.0f);
}

TEST(HoopsController, TakingLastHandsOverTheNewestHoopLooseAndWithoutABody) {
  Carrier c({5, 0, 0});
  addOne(c, 3);
  game::Hoop* newest = c.hoops->Hoops().back();
  int actionCalls = 0;
  game::Hoop* taken = c.hoops->takeLast([&](game::Hoop& h) {
    ++actionCalls;
    EXPECT_EQ(h.transform().parent(), nullptr) << "the action gets it already unparented";
  });
  EXPECT_EQ(taken, newest);
  EXPECT_EQ(actionCalls, 1);
  EXPECT_EQ(taken->transform().parent(), nullptr);
  EXPECT_FALSE(taken->Body());
  EXPECT_EQ(c.hoops->HoopsCount(), 2);
  // Goes from 90 back to 60, so a hoop added next would take the phase the removed one had.
  EXPECT_FLOAT_EQ(c.spine->CurrentAngle(), 60.0f) << "the phase steps back by the last step";
  game::Hoop* oldest = c.hoops->Hoops().front();
  EXPECT_EQ(c.hoops->takeFirst(), oldest);
}

TEST(HoopsController, AnEmptyStackGivesNothingAndChangesNothing) {
  Carrier c;
  int removed = 0;
  // Counts removal events, since neither taking nor throwing off may announce a hoop that was not
  // there.
  c.hoops->RemoveHoopEvent.add([&](game::Hoop*) { ++removed; });
  EXPECT_EQ(c.hoops->takeFirst(), nullptr);
  EXPECT_EQ(c.hoops->takeLast(), nullptr);
  c.hoops->detachFirst();
  c.hoops->detachLast();
  c.hoops->detachAllHoops();
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(c.hoops->HoopsCount(), 0);
  EXPECT_FLOAT_EQ(c.spine->CurrentAngle(), 0.0f);
}

TEST(HoopsController, ThrownOffHoopsFlyFreeAsSolidBodiesAndVanish) {
  Carrier c({5, 0, 0});
  addOne(c, 2);
  // The hoops are noted before the throw because the stack lists none of them afterwards. Refs are
  // used, not plain pointers, so that their destruction can be seen at the end.
  std::vector<engine::Ref<game::Hoop>> thrown;
  for (game::Hoop* h : c.hoops->Hoops()) thrown.emplace_back(h);
  std::vector<game::Hoop*> removedOrder;
  c.hoops->RemoveHoopEvent.add([&](game::Hoop* h) { removedOrder.push_back(h); });
  c.hoops->detachAllHoops();
  EXPECT_EQ(c.hoops->HoopsCount(), 0);
  ASSERT_EQ(removedOrder.size(), 2u);
  EXPECT_EQ(removedOrder[0], thrown[0].get()) << "oldest first";
  const engine::Vector3 start = thrown[0]->transform().position();
  for (auto& h : thrown) {
    EXPECT_EQ(h->transform().parent(), nullptr);
    ASSERT_TRUE(h->Body());
    EXPECT_TRUE(h->getComponent<engine::BoxCollider>()->enabled()) << "solid once thrown";
  }
  // The carrier has no rigidbody in this test, so there is no running direction and the push goes
  // along world z. With the later run, 5.5 seconds pass, more than the five after which a solid
  // hoop is destroyed.
  c.world.run(0.5);
  ASSERT_TRUE(thrown[0]);
  EXPECT_GT(thrown[0]->transform().position().z - start.z, 0.05f)
      << "pushed along the world's forward axis";
  c.world.run(5.0);
  EXPECT_FALSE(thrown[0]);
  EXPECT_FALSE(thrown[1]);
}

// Seen from the chase camera: a thrown hoop must leave ahead of or beside the running body,
// never fall back at it. The track heads anywhere, so the headings are a table.
TEST(HoopsController, ThrownOffHoopsLeaveAlongTheWayTheBodyRunsNeverBackAtTheCamera) {
  struct Case {
    const char* what;
    engine::Vector3 velocity;
  };
  const Case cases[] = {
      {"running along world forward", {0, 0, 9}},
      {"running sideways after a bend", {9, 0, 0}},
      {"running back along world z", {0, 0, -9}},
      {"running diagonally", {-6, 0, 6}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Carrier c({5, 0, 0});
    // Without gravity the body keeps a level course, so heading and side stay valid for the whole
    // run.
    auto& body = c.root->addComponent<engine::Rigidbody>();
    body.setUseGravity(false);
    body.setVelocity(k.velocity);
    c.world.tick();
    addOne(c, 3);
    std::vector<engine::Ref<game::Hoop>> thrown;
    for (game::Hoop* h : c.hoops->Hoops()) thrown.emplace_back(h);
    const engine::Vector3 heading = glm::normalize(k.velocity);
    const engine::Vector3 side = glm::cross(engine::Vec3::up, heading);
    std::vector<engine::Vector3> offsets;
    // Each hoop starts at its own place around the body. Subtracting that offset later leaves only
    // the movement relative to the body.
    for (auto& h : thrown)
      offsets.push_back(h->transform().position() - c.root->transform().position());
    c.hoops->detachAllHoops();
    c.world.run(0.4);
    for (size_t i = 0; i < thrown.size(); ++i) {
      ASSERT_TRUE(thrown[i]);
      // At 9 units a second the body covers 3.6 units in 0.4 seconds. A hoop that covered less
      // along the heading would give a negative value here, meaning it fell back towards the
      // camera.
      const engine::Vector3 rel =
          thrown[i]->transform().position() - c.root->transform().position() - offsets[i];
      const float along = glm::dot(rel, heading);
      const float across = std::abs(glm::dot(rel, side));
      EXPECT_GT(along, 0.1f) << "moved ahead of the body, not back towards the camera";
      // The bound is a 30 degree cone about the heading: a hoop 0.5 ahead may be at most about
      // 0.29 to the side.
      EXPECT_LT(across, along * std::tan(glm::radians(30.0f)) + 1e-3f)
          << "within the throw's spread about the heading";
    }
  }
}

TEST(HoopsController, BatchesComeOneEveryDelayAndTheFirstInsideTheCall) {
  Carrier c({9, 0, 0});
  std::vector<int> chunks;
  int added = 0;
  // The chunk event comes once for the whole batch and carries its full size, while the add event
  // comes once per hoop.
  c.hoops->AddChunkHoopEvent.add([&](int n) { chunks.push_back(n); });
  c.hoops->AddHoopEvent.add([&](game::Hoop*) { ++added; });
  c.hoops->addHoops(3, 0.5f);
  EXPECT_EQ(c.hoops->HoopsCount(), 1);
  EXPECT_EQ(chunks, std::vector<int>{3});
  // The checks fall at 0.4, 0.6, 1.1 and 2.1 seconds, on either side of the 0.5 second delay, and
  // the last shows that nothing follows the third hoop.
  c.world.run(0.4);
  EXPECT_EQ(c.hoops->HoopsCount(), 1);
  c.world.run(0.2);
  EXPECT_EQ(c.hoops->HoopsCount(), 2);
  c.world.run(0.5);
  EXPECT_EQ(c.hoops->HoopsCount(), 3);
  c.world.run(1.0);
  EXPECT_EQ(c.hoops->HoopsCount(), 3);
  EXPECT_EQ(added, 3);

  // A zero delay still waits a frame between hoops.
  c.hoops->addHoops(3, 0);
  EXPECT_EQ(c.hoops->HoopsCount(), 4);
  c.world.tick();
  EXPECT_EQ(c.hoops->HoopsCount(), 5);
  // Three more frames could hold three hoops, but the batch has only one left, so the count stops
  // at 6.
  c.world.tick(3);
  EXPECT_EQ(c.hoops->HoopsCount(), 6);
}

TEST(HoopsController, ThrowingOffStopsTheBatchSoTheRestNeverComes) {
  Carrier c({9, 0, 0});
  c.hoops->addHoops(3, 0.5f);
  ASSERT_EQ(c.hoops->HoopsCount(), 1);
  engine::Ref<game::Hoop> first(c.hoops->Hoops().front());
  c.hoops->detachAllHoops();
  EXPECT_TRUE(first->Body()) << "the hoop already added is thrown off";
  EXPECT_FALSE(c.hoops->IsAddingHoops());
  // Two seconds would be ample for the two outstanding hoops at half a second each, so a count of
  // zero means the batch was cancelled and not just delayed.
  c.world.run(2.0);
  EXPECT_EQ(c.hoops->HoopsCount(), 0);
}

TEST(HoopsController, HoopsFromSpaceJoinOnLandingAndAreNotThrownOffWhileFalling) {
  Carrier c({9, 0, 0});
  int added = 0, chunks = 0;
  c.hoops->AddHoopEvent.add([&](game::Hoop*) { ++added; });
  c.hoops->AddChunkHoopEvent.add([&](int) { ++chunks; });
  c.hoops->addHoopsFromSpace(1, 0.1f);
  EXPECT_EQ(c.hoops->HoopsCount(), 0) << "still falling";
  // A falling hoop is not yet part of the stack, so throwing everything off neither removes it nor
  // cancels its landing, unlike the rest of a timed batch.
  c.hoops->detachAllHoops();
  c.world.run(0.5);
  EXPECT_EQ(c.hoops->HoopsCount(), 0);
  c.world.run(0.6);
  EXPECT_EQ(c.hoops->HoopsCount(), 1);
  EXPECT_EQ(added, 1);
  // Landing raises the add event but no chunk event, so a listener that needs to hear of these
  // hoops must use the former.
  EXPECT_EQ(chunks, 0);
  game::Hoop* landed = c.hoops->Hoops().front();
  EXPECT_FALSE(landed->Body());
  EXPECT_NEAR(landed->transform().localPosition().y, 0.0f, 1e-4f);
}

TEST(HoopsController, AHoopDestroyedWhileCarriedCountsAsAbsent) {
  Carrier c({5, 0, 0});
  addOne(c, 3);
  std::vector<game::Hoop*> hoops = c.hoops->Hoops();
  // The object itself goes later, so the stack has to leave out hoops marked for destruction when
  // it counts or takes. Otherwise takeLast would hand over a dying hoop.
  engine::destroy(&hoops[2]->gameObject());
  EXPECT_EQ(c.hoops->HoopsCount(), 2) << "absent at once, before the end of the frame";
  EXPECT_EQ(c.spine->HoopsCount(), 2);
  EXPECT_EQ(c.hoops->takeLast(), hoops[1]) << "the destroyed newest is skipped";
  c.world.tick();
  EXPECT_EQ(c.hoops->HoopsCount(), 1);
  c.hoops->detachAllHoops();
  EXPECT_EQ(c.hoops->HoopsCount(), 0);
}

TEST(HoopsRotationPoint, TheRotatorSlidesDownOneSpacingPerHoopBeyondTheSpringStart) {
  Carrier c({20, 0, 0}, R"(, "_springStartValue": 3, "_springMaxValue": 2,
      "_localRotatorOffset": [0, 1, 0], "_rotatorSpeedDelta": 100)");
  // Indexed by hoops minus one. The first three hoops lower nothing, the fourth and fifth lower
  // the rotator by one 0.1 spacing each, and the limit of 2 spacings holds it at 0.2 from then on.
  const float lowered[] = {0, 0, 0, 0.1f, 0.2f, 0.2f, 0.2f};
  for (int n = 1; n <= 7; ++n) {
    addOne(c);
    EXPECT_NEAR(c.spine->TargetRotatorLocalPosition().y, 1.0f - lowered[n - 1], 1e-5f)
        << n << " hoops";
  }
  // Adding changes only the target at once; the rotator moves during the tick. The speed of 100 is
  // high enough to arrive in a single frame.
  c.world.tick();
  EXPECT_NEAR(c.spine->Rotator()->transform().localPosition().y, 0.8f, 1e-4f)
      << "moved there after the frame";
  c.hoops->detachAllHoops();
  EXPECT_NEAR(c.spine->TargetRotatorLocalPosition().y, 1.0f, 1e-5f) << "back to rest";
}

TEST(HoopsRotationPoint, RemovingAMiddleHoopClosesTheGap) {
  Carrier c({5, 0, 0});
  addOne(c, 3);
  std::vector<game::Hoop*> hoops = c.hoops->Hoops();
  engine::destroy(&hoops[1]->gameObject());
  // The old third hoop drops from height 0.2 to 0.1 and the new one takes 0.2, so heights follow
  // the place among living hoops, not the order of creation.
  addOne(c);  // any change on the point restacks it
  std::vector<game::Hoop*> now = c.hoops->Hoops();
  ASSERT_EQ(now.size(), 3u);
  EXPECT_NEAR(now[0]->transform().localPosition().y, 0.0f, 1e-5f);
  EXPECT_NEAR(now[1]->transform().localPosition().y, 0.1f, 1e-5f);
  EXPECT_NEAR(now[2]->transform().localPosition().y, 0.2f, 1e-5f);
}

TEST(HoopsRotationPoint, FollowsItsBoneAndTurnsTowardsItAtItsSpeed) {
  Carrier c({5, 0, 0}, R"(, "_followRotationSpeed": 90)");
  engine::GameObject* bone = c.world.create("Bone");
  bone->transform().setPosition({1, 2, 3});
  bone->transform().setRotation(engine::angleAxis(90, engine::Vec3::up));
  c.spine->connectTo(&bone->transform());
  c.world.tick(30);  // half a second: 45 degrees
  EXPECT_NEAR(glm::distance(c.spine->transform().position(), engine::Vector3(1, 2, 3)), 0, 1e-4f);
  EXPECT_NEAR(glm::degrees(glm::angle(c.spine->transform().rotation())), 45.0f, 1.0f);
  // Another 60 frames would allow 90 degrees more, but only 45 remain, so the point must stop at
  // the bone's rotation without passing it.
  c.world.tick(60);
  EXPECT_NEAR(glm::degrees(glm::angle(c.spine->transform().rotation())), 90.0f, 0.5f);
}

TEST(HoopsRotationPoint, AFixedAxisKeepsTheHoopsLevelWhateverTheBoneDoes) {
  // The huge turning speed rules out a point that looks level only because it has not caught up
  // with the bone yet.
  Carrier c({5, 0, 0}, R"(, "_followRotationSpeed": 100000, "_followRotationAxis": [0, 0, 1])");
  engine::GameObject* bone = c.world.create("Bone");
  bone->transform().setRotation(engine::angleAxis(70, engine::Vec3::right));
  c.spine->connectTo(&bone->transform());
  c.world.tick();
  const engine::Vector3 up = c.spine->transform().up();
  EXPECT_NEAR(up.y, 1.0f, 1e-4f);
}

TEST(HoopRotator, SpinsAboutItsOwnVerticalWhileActive) {
  engine::test::TestWorld world;
  const auto roots = game::test::loadSceneText(R"({"objects": [{"name": "R", "rotation": [0, 0, 90],
      "components": [{"type": "HoopRotator", "fields": {"_rotationSpeed": 120}}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  engine::GameObject* r = roots[0];
  auto* rotator = r->getComponent<game::HoopRotator>();
  world.tick(30);
  const engine::Quaternion spun = r->transform().localRotation();
  // Thirty frames are half a second, which at 120 degrees a second is 60 degrees. The spin is
  // multiplied on the right so that it turns about the object's own tilted axis, not the parent's
  // vertical.
  const engine::Quaternion expected =
      engine::euler({0, 0, 90}) * engine::angleAxis(60, engine::Vec3::up);
  // The absolute value is needed because a quaternion and its negative describe the same rotation.
  EXPECT_NEAR(std::abs(glm::dot(spun, expected)), 1.0f, 1e-4f);
  rotator->activate(false);
  world.tick(30);
  EXPECT_NEAR(std::abs(glm::dot(r->transform().localRotation(), spun)), 1.0f, 1e-6f);
}

}  // namespace
