// SPDX-License-Identifier: MIT
// The swing chain zone on the shipped zone template, with the character template running
// into it: the chain it builds, the flags and counter on entry, the hoops flying into the
// links, the swing on Bullet along the rail, its end and the hoops given back.
#include "game/zones/swing_controller.hpp"

#include <functional>

#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "game/hoops/hoop.hpp"
#include "game/hoops/obstacle.hpp"
#include "game/zones/swing_joint.hpp"
#include "game/zones/swing_target.hpp"
#include "tests/game/player/player_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace zones_test {
namespace {

using engine::Vector3;
using game::SwingController;
using game::SwingJoint;

// The zone template 30 m down the fixture's straight track (the template's own frame:
// entry 14 m before the grab, the rail from 0.95 m on, 8.4 m up). `fields` overrides the
// zone's, `rotation` turns the whole zone.
std::string chainZone(const std::string& fields = "", const std::string& rotation = "[0, 0, 0]") {
  std::string overrides;
  if (!fields.empty()) {
    overrides = R"(, "overrides": [{"component": "SwingController", "fields": {)" + fields + "}}]";
  }
  return R"({"name": "ChainAt", "position": [0, 0, 30], "rotation": )" + rotation +
         R"(, "children": [{"prefab": "prefabs/zones/swing_chain", "name": "Chain")" + overrides +
         "}]}";
}

constexpr Vector3 kZone{0, 0, 30};
constexpr Vector3 kRailStart{0, 8.4f, 30.95f};

struct ChainRun : player_test::PlayerRun {
  SwingController* zone = nullptr;
  explicit ChainRun(const std::string& fields = "", const std::string& rotation = "[0, 0, 0]")
      : PlayerRun(player_test::trackScene(chainZone(fields, rotation))) {
    zone = engine::findObjectOfType<SwingController>();
  }
  ~ChainRun() { engine::Time::setTimeScale(1.0f); }

  std::vector<SwingJoint*> links() const {
    std::vector<SwingJoint*> out;
    for (const auto& l : zone->SwingJoints()) out.push_back(l.get());
    return out;
  }
  engine::GameObject* child(const std::string& path) const {
    engine::Transform* t = zone->transform().find(path);
    return t ? &t->gameObject() : nullptr;
  }
  engine::Text& counter() const { return *child("Counter/Text")->getComponent<engine::Text>(); }
  // Frames until `done` holds, at most `limit`; false if it never did.
  bool until(const std::function<bool()>& done, int limit = 60 * 20) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      world.tick();
    }
    return done();
  }
  // The character given `total` hoops in all, running from the start line.
  void runWith(int total) {
    addHoops(total - 1);
    player->activate();
  }
  bool swinging() const { return player->CurrentMode() == game::Player::Mode::ChainSwing; }
};

bool ringShown(const SwingJoint* link) {
  const game::Hoop* ring = link ? link->Hoop() : nullptr;
  return ring && ring->Mesh() && ring->Mesh()->enabled();
}

// [SECTION] The chain as built

TEST(SwingController, NewComponentHasTheDesignDefaults) {
  engine::test::TestWorld world;
  engine::test::LogCapture log;
  auto& zone = world.create("Zone")->addComponent<SwingController>();
  EXPECT_EQ(zone.HoopsToPass(), 5);
  EXPECT_EQ(zone.CachedHoopsCount(), 0);
  EXPECT_FLOAT_EQ(zone.SwingTargetMovementSpeed(), 1.0f);
  world.tick();
  EXPECT_TRUE(zone.SwingJoints().empty());
  EXPECT_TRUE(log.contains("has no _swingJointPrefab")) << "said, not crashed";
  // Without a chain nothing hangs anything on anyone.
  zone.activateSwingWithPlayer(nullptr);
  zone.buildVisualChain(nullptr);
  zone.deactivateSwing(nullptr);
}

TEST(SwingController, TheChainHasOneLinkMoreThanTheSpawnCountEachHingedToTheOneBefore) {
  struct Case {
    int count;
    bool looksLike;
  };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{4, false}, Case{9, true}}) {
    SCOPED_TRACE("links " + std::to_string(c.count));
    ChainRun run("\"_jointSpawnCount\": " + std::to_string(c.count) +
                 ", \"_makeChainLooksLike\": " + (c.looksLike ? "true" : "false"));
    const std::vector<SwingJoint*> links = run.links();
    ASSERT_EQ(links.size(), static_cast<size_t>(c.count + 1));
    SwingJoint* anchor = links.front();
    EXPECT_EQ(run.zone->AnchorJoint(), anchor);
    EXPECT_EQ(anchor->HingeJoint()->connectedBody(), nullptr) << "the anchor hangs on nothing";
    EXPECT_EQ(anchor->HingeJoint()->anchor(), Vector3(0, 0, 0));
    EXPECT_TRUE(anchor->Rigidbody()->isKinematic());
    const engine::Transform& end = *run.zone->transform().find("ChainEnd");
    const Vector3 f = end.forward();
    for (size_t i = 0; i < links.size(); ++i) {
      SCOPED_TRACE("link " + std::to_string(i));
      EXPECT_EQ(links[i]->transform().parent(), &run.zone->transform());
      EXPECT_FALSE(ringShown(links[i])) << "invisible until filled";
      EXPECT_FALSE(links[i]->Hoop()->getComponent<engine::BoxCollider>()->enabled());
      EXPECT_EQ(links[i]->Controller(), run.zone);
      if (i == 0) continue;
      EXPECT_EQ(links[i]->HingeJoint()->connectedBody(), links[i - 1]->Rigidbody());
      EXPECT_TRUE(links[i]->HingeJoint()->isConnected());
      const bool last = i + 1 == links.size();
      EXPECT_EQ(links[i]->Rigidbody()->isKinematic(), last) << "only the two ends are held";
      if (!last) {
        // Each link one spacing on from the last against the chain's direction.
        EXPECT_LT(glm::distance(links[i]->transform().position(),
                                links[i - 1]->transform().position() - f * 0.6f),
                  1e-3f);
        const engine::Quaternion laid = engine::lookRotation(f, engine::Vec3::up);
        const bool turned = c.looksLike && static_cast<int>(i - 1) % 2 == c.count % 2;
        const float away = engine::angle(laid, links[i]->transform().rotation());
        EXPECT_NEAR(away, turned ? 90.0f : 0.0f, 0.5f);
      }
    }
    SwingJoint* last = links.back();
    EXPECT_LT(glm::distance(last->transform().position(), end.position()), 1e-4f);
    EXPECT_LT(engine::angle(last->transform().rotation(), end.rotation()), 0.01f);
    EXPECT_TRUE(last->Rigidbody()->isKinematic());
    EXPECT_EQ(last->Rigidbody()->collisionDetectionMode(),
              engine::CollisionDetectionMode::ContinuousSpeculative);
  }
}

TEST(SwingController, TheRailRunsFromTheMarkerAlongTheOffsetTurnedIntoTheZonesAxes) {
  // Turned a quarter about up, the zone's forward is world +X: so is the rail.
  ChainRun run("", "[0, 90, 0]");
  const engine::Transform& rail = *run.zone->transform().find("Rail");
  const engine::Transform& marker = *run.zone->transform().find("SwingTarget");
  EXPECT_LT(glm::length(rail.up() - Vector3(1, 0, 0)), 1e-4f);
  EXPECT_NEAR(rail.localScale().y, 14.0f, 1e-4f);
  EXPECT_NEAR(rail.localScale().x, 1.0f, 1e-6f);
  const Vector3 p1 = marker.position() + Vector3(14, 0, 0);
  EXPECT_LT(glm::distance(run.zone->SwingTargetPoint(), p1), 1e-4f);
  // 14 ÷ 6 short of the end, back along the rail.
  EXPECT_LT(glm::distance(run.zone->SwingTargetPoint2(), p1 - Vector3(14.0f / 6.0f, 0, 0)), 1e-4f);
}

TEST(SwingController, TheCounterIsASignOverTheWallNotASkyOfText) {
  ChainRun run;
  engine::GameObject* counter = run.child("Counter");
  ASSERT_NE(counter, nullptr);
  auto* canvas = counter->getComponent<engine::Canvas>();
  ASSERT_NE(canvas, nullptr);
  // Canvas units times the object's scale: a board a couple of metres wide, with digits
  // under a metre tall.
  const float scale = counter->transform().lossyScale().x;
  EXPECT_GT(canvas->worldSize().x * scale, 1.5f);
  EXPECT_LT(canvas->worldSize().x * scale, 4.0f);
  EXPECT_LT(run.counter().fontSize() * scale, 1.2f);
  EXPECT_EQ(run.counter().text(), "0/5");
}

TEST(SwingController, AZeroAccelerationDivisorIsNamedAndTheZoneStaysFinite) {
  engine::test::LogCapture log;
  ChainRun run("\"_swingTargetMovementAccelerationOffset\": 0");
  EXPECT_TRUE(log.contains("_swingTargetMovementAccelerationOffset must be above 0"));
  const Vector3 p2 = run.zone->SwingTargetPoint2();
  EXPECT_TRUE(std::isfinite(p2.x) && std::isfinite(p2.y) && std::isfinite(p2.z));
}

// [SECTION] Entering the zone

TEST(SwingController, EnoughHoopsRaiseTheGreenFlagsClearTheWayAndFillTheChainFromItsFreeEnd) {
  ChainRun run;
  run.runWith(5);  // exactly the five needed
  engine::GameObject* blocker = run.child("Blocker");
  engine::GameObject* grab = run.child("Grab");
  ASSERT_TRUE(blocker && grab);
  EXPECT_TRUE(blocker->activeSelf()) << "in the way until somebody qualifies";
  const engine::Quaternion banner = run.child("GreenFlags2")->transform().localRotation();
  ASSERT_TRUE(run.until([&] { return run.zone->IsFilling(); }));
  EXPECT_EQ(run.zone->CachedHoopsCount(), 5);
  EXPECT_FALSE(blocker->activeSelf());
  EXPECT_TRUE(grab->activeSelf());
  EXPECT_TRUE(run.child("GreenFlags")->activeSelf());
  EXPECT_TRUE(run.child("GreenFlags2")->activeSelf());
  EXPECT_FALSE(run.child("RedFlags")->activeSelf());

  // The free end takes the first hoop; the counter never shows more than it needs.
  const std::vector<SwingJoint*> links = run.links();
  std::vector<std::string> texts{run.counter().text()};
  while (run.zone->IsFilling()) {
    run.world.tick();
    if (texts.back() != run.counter().text()) texts.push_back(run.counter().text());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"1/5", "2/5", "3/5", "4/5", "5/5"}));
  EXPECT_EQ(run.counter().color(), engine::Color(0x4c / 255.0f, 1, 0x7a / 255.0f, 1));
  run.world.run(0.5);  // the last flight lands
  for (size_t i = 0; i < links.size(); ++i) {
    SCOPED_TRACE("link " + std::to_string(i));
    EXPECT_TRUE(ringShown(links[i])) << "filled or scaled in empty";
  }
  EXPECT_EQ(run.hoops().HoopsCount(), 0);
  // Flipped over: half a turn about its own x.
  EXPECT_NEAR(engine::angle(banner, run.child("GreenFlags2")->transform().localRotation()), 180.0f,
              0.5f);
}

TEST(SwingController, FewerHoopsThanLinksFillTheLinksNearestTheFreeEndAndScaleTheRestIn) {
  ChainRun run("\"_hoopsToPassCollector\": 3");
  run.runWith(3);
  ASSERT_TRUE(run.until([&] { return run.zone->IsFilling(); }));
  const std::vector<SwingJoint*> links = run.links();
  // Three hoops leave one a delay (five frames) apart and land 0.35 s after leaving; the
  // fourth step finds none and grows link 6 in empty, the next link 5.
  run.world.run(0.2);
  for (size_t i = 0; i < links.size(); ++i) EXPECT_FALSE(ringShown(links[i])) << "link " << i;
  run.world.tick(4);
  EXPECT_TRUE(ringShown(links[6])) << "the first empty link, growing in";
  EXPECT_FALSE(ringShown(links[5]));
  EXPECT_FALSE(ringShown(links[9])) << "its hoop is still in the air";
  while (run.zone->IsFilling()) run.world.tick();
  run.world.run(0.5);
  for (size_t i = 7; i < links.size(); ++i) {
    const engine::Color carried = links[i]->Color();
    EXPECT_NE(carried, engine::Color(0, 0, 0, 0)) << "link " << i << " took a hoop's colour";
  }
  EXPECT_EQ(links[0]->Color(), engine::Color(0, 0, 0, 0)) << "the anchor got none";
  EXPECT_EQ(run.zone->FilledCount(), 3);
}

TEST(SwingController, TooFewHoopsRaiseTheRedFlagsKeepTheWallAndEndInTheInvalidColour) {
  for (const int hoops : {4, 1}) {
    SCOPED_TRACE(std::to_string(hoops) + " hoops");
    ChainRun run;
    if (hoops == 1) {
      run.player->activate();
    } else {
      run.runWith(hoops);
    }
    ASSERT_TRUE(run.until([&] { return run.zone->IsFilling(); }));
    EXPECT_TRUE(run.child("Blocker")->activeSelf());
    EXPECT_FALSE(run.child("Grab")->activeSelf());
    EXPECT_TRUE(run.child("RedFlags")->activeSelf());
    EXPECT_FALSE(run.child("GreenFlags")->activeSelf());
    while (run.zone->IsFilling()) run.world.tick();
    EXPECT_EQ(run.counter().text(), std::to_string(hoops) + "/5");
    EXPECT_EQ(run.counter().color(), engine::Color(1, 0x4a / 255.0f, 0x4a / 255.0f, 1));
  }
}

TEST(SwingController, NoHoopAtAllKeepsTheCounterAtZeroAndTurnsItRed) {
  ChainRun run;
  run.player->activate();
  run.hoops().detachAllHoops();  // its first hoop thrown off at the start
  ASSERT_EQ(run.hoops().HoopsCount(), 0);
  ASSERT_TRUE(run.until([&] { return run.zone->IsFilling(); }));
  while (run.zone->IsFilling()) run.world.tick();
  EXPECT_EQ(run.counter().text(), "0/5");
  EXPECT_EQ(run.counter().color(), engine::Color(1, 0x4a / 255.0f, 0x4a / 255.0f, 1));
}

TEST(SwingController, TheWallBreaksTheChainApartAndTheCharacterWithNoHoopFalls) {
  ChainRun run;
  run.runWith(3);
  ASSERT_TRUE(run.until([&] { return run.player->CurrentMode() == game::Player::Mode::Fallen; }));
  EXPECT_TRUE(run.zone->SwingJoints().empty()) << "broken by the wall's event";
  int loose = 0;
  for (SwingJoint* link : engine::findObjectsOfType<SwingJoint>()) {
    EXPECT_EQ(link->HingeJoint(), nullptr);
    EXPECT_FALSE(link->Rigidbody()->isKinematic());
    EXPECT_TRUE(link->Hoop()->getComponent<engine::BoxCollider>()->enabled()) << "solid now";
    ++loose;
  }
  EXPECT_EQ(loose, 10);
  EXPECT_LT(run.player->transform().position().z, 30.0f) << "stopped at the wall";
}

// [SECTION] The swing

TEST(SwingController, GrabbingHangsTheCharacterOnTheFreeEndAndTheAnchorSlides) {
  ChainRun run;
  run.runWith(7);
  ASSERT_TRUE(run.until([&] { return run.swinging(); }));
  SwingJoint* last = run.links().back();
  auto* hinge = run.player->getComponent<engine::HingeJoint>();
  ASSERT_NE(hinge, nullptr);
  EXPECT_EQ(hinge->connectedBody(), last->Rigidbody());
  EXPECT_FALSE(hinge->autoConfigureConnectedAnchor());
  EXPECT_LT(glm::distance(hinge->connectedAnchor(), Vector3(0, 0, -0.35f)), 1e-4f);
  EXPECT_LT(glm::distance(hinge->anchor(), Vector3(0, 1.8f, 0)), 1e-4f) << "by its hands";
  EXPECT_TRUE(hinge->isConnected());
  EXPECT_FALSE(last->Rigidbody()->isKinematic()) << "the free end swings now";
  EXPECT_TRUE(run.zone->AnchorJoint()->Rigidbody()->isKinematic());
  EXPECT_EQ(run.hoops().HoopsCount(), 0) << "what was left of the stack flew off";
  auto* marker = engine::findObjectOfType<game::SwingTarget>();
  EXPECT_TRUE(marker->IsActive());
  const float z0 = run.zone->AnchorJoint()->transform().position().z;
  run.world.run(0.5);
  EXPECT_NEAR(run.zone->AnchorJoint()->transform().position().z - z0, 3.0f, 0.15f) << "6 m/s";
  // The marker is drawn where the anchor was drawn a frame before: within two steps of it.
  EXPECT_LT(std::fabs(marker->transform().position().z -
                      run.zone->AnchorJoint()->transform().position().z),
            0.25f);
}

TEST(SwingController, TheAnchorRunsToTheRailsEndTurnsBackAndTheSwingEndsShortOfIt) {
  ChainRun run;
  run.runWith(6);
  ASSERT_TRUE(run.until([&] { return run.swinging(); }));
  const float railEnd = kRailStart.z + 14.0f;
  // Sampled before each frame: the frame that ends the swing also throws the links off.
  float furthest = 0;
  float firstAdvance = 0;
  float fastestAdvance = 0;
  float z = run.zone->AnchorJoint()->transform().position().z;
  while (run.swinging()) {
    const float before = z;
    z = run.zone->AnchorJoint()->transform().position().z;
    if (z > furthest && z - before > 1e-4f) {
      if (firstAdvance == 0) firstAdvance = z - before;
      fastestAdvance = std::max(fastestAdvance, z - before);
    }
    furthest = std::max(furthest, z);
    run.world.tick();
    ASSERT_LT(engine::Time::frameCount(), 60 * 30);
  }
  EXPECT_GT(furthest, railEnd - 0.5f);
  EXPECT_LE(furthest, railEnd + 1e-3f);
  EXPECT_GT(fastestAdvance, firstAdvance + 0.01f) << "faster over the last stretch";
  // One physics step of 6 ÷ 6 m/s at most past the point where it ends.
  EXPECT_NEAR(z, railEnd - 14.0f / 6.0f, 0.5f + 0.03f) << "ended near the second point";
  EXPECT_FALSE(engine::findObjectOfType<game::SwingTarget>()->IsActive());
  EXPECT_TRUE(run.zone->SwingJoints().empty()) << "the chain burst";
  EXPECT_EQ(run.player->getComponent<engine::HingeJoint>(), nullptr) << "let go";
  EXPECT_EQ(run.player->CurrentMode(), game::Player::Mode::Running);
}

TEST(SwingController, WithTheSecondPointAtTheRailsEndTheSwingEndsOnArrival) {
  // 14 ÷ 100 puts the second point 0.14 m short of the end: within reach on arrival.
  ChainRun run("\"_swingTargetMovementAccelerationOffset\": 100");
  run.runWith(6);
  ASSERT_TRUE(run.until([&] { return run.swinging(); }));
  float furthest = 0;
  while (run.swinging()) {
    const float z = run.zone->AnchorJoint()->transform().position().z;
    EXPECT_GE(z, furthest - 1e-4f) << "it never turned back";
    furthest = std::max(furthest, z);
    run.world.tick();
    ASSERT_LT(engine::Time::frameCount(), 60 * 30);
  }
  // The last frame moved it a step further, within reach of the end, and ended it there.
  EXPECT_GT(furthest, kRailStart.z + 14.0f - 0.5f - 0.3f);
  EXPECT_LT(furthest, kRailStart.z + 14.0f - 0.5f);
}

TEST(SwingController, TheChainHoldsItsLengthAndTheCharacterCrossesThePoolClearOfIt) {
  ChainRun run;
  run.runWith(8);
  ASSERT_TRUE(run.until([&] { return run.swinging(); }));
  run.world.run(0.3);  // the grab lifts the character to the free end
  float worstLink = 0;
  float worstHang = 0;
  float lowestOverPool = 100;
  float fastest = 0;
  while (run.swinging()) {
    run.world.tick();
    const std::vector<SwingJoint*> links = run.links();
    if (links.empty()) break;  // burst at the end of this frame
    // From the second link down: the kinematic anchor is placed before each step and the
    // first link follows it within the step, so their transforms are a step's travel apart.
    for (size_t i = 2; i < links.size(); ++i) {
      const float d =
          glm::distance(links[i]->transform().position(), links[i - 1]->transform().position());
      worstLink = std::max(worstLink, std::fabs(d - 0.6f));
    }
    const Vector3 p = run.player->transform().position();
    // The hands, just over the body, stay on the free end's rim whichever way it turns.
    const Vector3 rim = links.back()->transform().transformPoint({0, 0, -0.35f});
    worstHang = std::max(worstHang, glm::distance(p + Vector3(0, 1.8f, 0), rim));
    if (p.z > kZone.z + 1.5f && p.z < kZone.z + 10.5f)
      lowestOverPool = std::min(lowestOverPool, p.y);
    fastest = std::max(fastest, glm::length(run.body().velocity()));
  }
  EXPECT_LT(worstLink, 0.1f) << "no link stretched by more than a sixth";
  EXPECT_LT(worstHang, 0.15f);
  EXPECT_GT(lowestOverPool, 0.6f) << "feet over the water";
  EXPECT_LT(fastest, 20.0f) << "no explosion";
}

TEST(SwingController, TheCharacterLandsRunsOnAndGetsBackTheHoopsItCameWith) {
  ChainRun run;
  run.runWith(14);  // more than the ten links: four are left over until the grab
  ASSERT_TRUE(run.until([&] { return !run.zone->IsFilling() && run.zone->FilledCount() > 0; }));
  EXPECT_EQ(run.hoops().HoopsCount(), 4);
  ASSERT_TRUE(run.until([&] { return run.swinging(); }));
  ASSERT_TRUE(run.until([&] { return !run.swinging(); }));
  EXPECT_EQ(run.hoops().HoopsCount(), 0);
  // Given back in real time, even under slow motion.
  engine::Time::setTimeScale(0.5f);
  run.world.run(1.2);
  EXPECT_EQ(run.hoops().HoopsCount(), 0) << "not before 1.25 s";
  engine::Time::setTimeScale(1.0f);
  ASSERT_TRUE(run.until([&] { return run.hoops().HoopsCount() == 14; }, 60 * 8));
  run.world.run(1.0);
  EXPECT_EQ(run.hoops().HoopsCount(), 14) << "the count on entering, not the chain's ten";
  const Vector3 p = run.player->transform().position();
  EXPECT_NEAR(p.y, 0.0f, 0.05f) << "back on the ground";
  EXPECT_GT(p.z, kZone.z + 20.0f) << "past the pool and the rail";
  const float z = p.z;
  run.world.run(1.0);
  EXPECT_NEAR(run.player->transform().position().z - z, 8.0f, 1.5f)
      << "running at its own pace, not chasing a guide point left far ahead";
}

TEST(SwingController, TheSwingIsDrawnMovingOnEveryFrameNotOnlyOnPhysicsSteps) {
  ChainRun run;
  auto& probe = run.world.engine().addModule<engine::test::RenderPhaseProbe>();
  run.runWith(8);
  ASSERT_TRUE(run.until([&] { return run.swinging(); }));
  run.world.run(0.5);
  engine::Transform* holder = run.player->AnimationController()->VisualHolder();
  ASSERT_NE(holder, nullptr);
  SwingJoint* middle = run.links()[5];
  engine::Transform* ring = middle->Hoop()->Visual();
  Vector3 drawnHolder{0, 0, 0}, drawnRing{0, 0, 0};
  probe.onRender = [&] {
    drawnHolder = holder->position();
    drawnRing = ring->position();
  };
  run.world.tick();
  Vector3 lastHolder = drawnHolder;
  Vector3 lastRing = drawnRing;
  int stillHolder = 0;
  int stillRing = 0;
  // Two seconds of 60 Hz frames over 50 Hz steps: a tenth of the frames have no step.
  for (int i = 0; i < 120 && run.swinging(); ++i) {
    run.world.tick();
    stillHolder += glm::distance(drawnHolder, lastHolder) < 1e-4f ? 1 : 0;
    stillRing += glm::distance(drawnRing, lastRing) < 1e-4f ? 1 : 0;
    // Drawn between the body's last two steps: never further from it than a step's travel.
    EXPECT_LT(glm::distance(drawnRing, middle->transform().position()), 0.5f);
    // After the frame the ring is back on its body, where the physics left it.
    EXPECT_LT(glm::distance(ring->position(), middle->Rigidbody()->position()), 1e-4f);
    lastHolder = drawnHolder;
    lastRing = drawnRing;
  }
  EXPECT_EQ(stillHolder, 0) << "the character froze on frames without a physics step";
  EXPECT_EQ(stillRing, 0) << "the chain froze on frames without a physics step";
}

TEST(SwingController, TwoRunsOfTheSameSwingGiveTheSamePositions) {
  auto record = [] {
    ChainRun run;
    run.runWith(9);
    std::vector<Vector3> track;
    run.until([&] { return run.swinging(); });
    while (run.swinging() && track.size() < 60 * 20) {
      run.world.tick();
      track.push_back(run.player->transform().position());
      for (SwingJoint* link : run.links()) track.push_back(link->transform().position());
    }
    return track;
  };
  const std::vector<Vector3> first = record();
  const std::vector<Vector3> second = record();
  ASSERT_GT(first.size(), 100u);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    ASSERT_EQ(first[i], second[i]) << "sample " << i;
  }
}

// [SECTION] A link on its own

TEST(SwingJoint, BreakingOffPushesTheLinkWithinItsRangesAndShrinksItsRing) {
  ChainRun run(R"("_jointSpawnCount": 2)");
  SwingJoint* link = run.links()[1];
  const Vector3 scale = link->Hoop()->transform().localScale();
  link->disconnectJointWithForce();
  EXPECT_EQ(link->HingeJoint(), nullptr);
  EXPECT_TRUE(link->Hoop()->getComponent<engine::BoxCollider>()->enabled());
  EXPECT_EQ(link->Rigidbody()->interpolation(), engine::RigidbodyInterpolation::Interpolate);
  // The template's ranges: 1.2 to 2.6 along world forward, 1.5 to 3.5 up, turned up to 70°
  // about up, on a 0.2 kg body.
  const Vector3 v = link->Rigidbody()->velocity() * 0.2f;
  const float horizontal = std::hypot(v.x, v.z);
  EXPECT_GE(horizontal, 1.2f - 1e-3f);
  EXPECT_LE(horizontal, 2.6f + 1e-3f);
  EXPECT_GE(v.y, 1.5f - 1e-3f);
  EXPECT_LE(v.y, 3.5f + 1e-3f);
  EXPECT_LE(std::fabs(std::atan2(v.x, v.z) * engine::kRad2Deg), 70.0f + 0.1f);
  EXPECT_LT(glm::distance(link->Hoop()->transform().localScale(), scale * 0.9f), 1e-5f);
  // Once its ring's lifetime is over the bare body goes too.
  run.world.run(game::Hoop::kThrownOffLifetime + 0.2);
  EXPECT_EQ(engine::findObjectsOfType<SwingJoint>().size(), 2u);
}

TEST(SwingJoint, FollowModeFliesTheRingToTheWaistWhereItJoinsTheStack) {
  ChainRun run(R"("_jointSpawnCount": 1)");
  SwingJoint* link = run.links()[1];
  link->showVisualImmediately();
  const int before = run.hoops().HoopsCount();
  link->disconnectJointAndFollow(run.player);
  EXPECT_TRUE(link->IsFollowing());
  EXPECT_EQ(link->Rigidbody(), nullptr);
  EXPECT_EQ(link->HingeJoint(), nullptr);
  engine::Ref<game::Hoop> ring(link->Hoop());
  engine::Ref<SwingJoint> follower(link);
  ASSERT_TRUE(run.until([&] { return !follower; }, 60 * 6)) << "arrived and went";
  EXPECT_EQ(run.hoops().HoopsCount(), before + 1);
  ASSERT_TRUE(ring);
  EXPECT_EQ(run.hoops().Hoops().back(), ring.get());
}

}  // namespace
}  // namespace zones_test
