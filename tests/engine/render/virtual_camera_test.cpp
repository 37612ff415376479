// SPDX-License-Identifier: MIT
// Virtual cameras and the camera brain, headless: which camera is live, blends, follow with
// each binding, damping at any frame rate, look-at, noise, lens and the extension hooks.
#include "engine/render/virtual_camera.hpp"

#include <gtest/gtest.h>

#include <utility>

#include "engine/core/game_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/camera_brain.hpp"
#include "engine/render/render_module.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using engine::test::TestWorld;

namespace {

// Compares each axis on its own, so a failure names the axis that is off. A tolerance of 0 demands
// exactly equal values, and some tests below rely on that.
void expectNear(const Vector3& got, const Vector3& want, float tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// A fresh world for each test, with one real camera and its brain on the same object. SetUp makes
// switches cut, so one tick shows the result; tests about blending set their own default first.
class CameraRig : public ::testing::Test {
 protected:
  void SetUp() override {
    world.engine().addModule<RenderModule>();
    GameObject* o = world.create("Main Camera");
    o->setTag("MainCamera");
    camera = &o->addComponent<Camera>();
    brain = &o->addComponent<CameraBrain>();
    brain->setDefaultBlend({BlendStyle::Cut, 0.0f});
  }

  // Both dampings are zero, so the camera reaches its goal in a single tick unless a test turns
  // damping on. The order of calls matters: on equal priorities the camera made later was enabled
  // later and wins.
  VirtualCamera& vcam(const char* name, int priority, const Vector3& at = Vec3::zero) {
    GameObject* o = world.create(name);
    o->transform().setPosition(at);
    auto& v = o->addComponent<VirtualCamera>();
    v.setPriority(priority);
    v.setPositionDamping(0.0f);
    v.setRotationDamping(0.0f);
    return v;
  }
  Transform& target(const char* name, const Vector3& at) {
    Transform& t = world.create(name)->transform();
    t.setPosition(at);
    return t;
  }
  // Reads the real camera, not a virtual one, so the value includes blending and noise.
  Vector3 cameraPosition() const { return camera->transform().position(); }

  TestWorld world;
  // Both point at components on an object in the world and are set in SetUp; neither is owned
  // here.
  Camera* camera = nullptr;
  CameraBrain* brain = nullptr;
};

// [SECTION] Which camera is live

TEST_F(CameraRig, TheHighestEnabledPriorityIsLiveAndTheNextTakesOverWhenItIsDisabled) {
  // Each camera has its own x (1, 2, 3), so the position alone tells which one drives the picture.
  // They are made out of priority order, so creation order can't explain the result.
  VirtualCamera& low = vcam("Low", 10, {1, 0, 0});
  VirtualCamera& high = vcam("High", 20, {2, 0, 0});
  VirtualCamera& mid = vcam("Mid", 15, {3, 0, 0});
  world.tick();
  EXPECT_EQ(brain->activeVirtualCamera(), &high);
  EXPECT_FLOAT_EQ(cameraPosition().x, 2);
  high.setEnabled(false);
  world.tick();
  EXPECT_EQ(brain->activeVirtualCamera(), &mid);
  EXPECT_FLOAT_EQ(cameraPosition().x, 3);
  // Switching off the whole game object takes the camera out of the running just as disabling its
  // component does.
  mid.gameObject().setActive(false);
  world.tick();
  EXPECT_EQ(brain->activeVirtualCamera(), &low);
  // A priority raised at run time counts from the next frame.
  mid.gameObject().setActive(true);
  high.setEnabled(true);
  // High is back with 20 in the same frame, so Low wins only if its new 99 is read when the live
  // camera is chosen.
  low.setPriority(99);
  world.tick();
  EXPECT_EQ(brain->activeVirtualCamera(), &low);
}

TEST_F(CameraRig, OnEqualPrioritiesTheCameraEnabledLastWins) {
  VirtualCamera& a = vcam("A", 10);
  VirtualCamera& b = vcam("B", 10);
  world.tick();
  EXPECT_EQ(brain->activeVirtualCamera(), &b);
  // What the camera manager does on a switch: disable one, enable the other.
  a.setEnabled(false);
  // The priorities stay at 10 throughout; only being enabled again puts A ahead of B.
  a.setEnabled(true);
  world.tick();
  EXPECT_EQ(brain->activeVirtualCamera(), &a);
  b.setEnabled(false);
  b.setEnabled(true);
  world.tick();
  EXPECT_EQ(brain->activeVirtualCamera(), &b);
}

TEST_F(CameraRig, WithoutVirtualCamerasTheCameraIsLeftAlone) {
  camera->transform().setPositionAndRotation({4, 5, 6}, euler(10, 20, 0));
  camera->setFieldOfView(33);
  world.tick(3);
  EXPECT_EQ(brain->activeVirtualCamera(), nullptr);
  // With tolerance 0, the brain may not even write back a slightly rounded pose.
  expectNear(cameraPosition(), {4, 5, 6}, 0);
  EXPECT_FLOAT_EQ(camera->fieldOfView(), 33);
  // The last live camera going away leaves the camera where it was put last.
  VirtualCamera& v = vcam("V", 1, {7, 0, 0});
  world.tick();
  EXPECT_FLOAT_EQ(cameraPosition().x, 7);
  // The pose isn't put back to the (4, 5, 6) from before V took over; x stays at 7.
  v.setEnabled(false);
  world.tick();
  EXPECT_EQ(brain->activeVirtualCamera(), nullptr);
  EXPECT_FLOAT_EQ(cameraPosition().x, 7);
}

TEST_F(CameraRig, ActivationIsAnnouncedOnceWithIncomingAndOutgoing) {
  // Names are copied when the event fires, as incoming then outgoing, with a null camera recorded
  // as "none".
  std::vector<std::pair<std::string, std::string>> seen;
  auto name = [](VirtualCamera* v) { return v ? v->gameObject().name() : std::string("none"); };
  auto connection = brain->CameraActivatedEvent.connect(
      [&](VirtualCamera* in, VirtualCamera* out) { seen.emplace_back(name(in), name(out)); });
  VirtualCamera& a = vcam("A", 10);
  // The second tick changes nothing, so an event fired every frame would add an extra pair here.
  world.tick(2);
  VirtualCamera& b = vcam("B", 20);
  world.tick(2);
  // Both go off before a single tick, so the brain must go straight from B to none. If A were live
  // in between, a fourth pair would appear.
  b.setEnabled(false);
  a.setEnabled(false);
  world.tick();
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(seen, (std::vector<P>{{"A", "none"}, {"B", "A"}, {"none", "B"}}));
}

// [SECTION] Blends

TEST(CameraBlend, EasesAtAQuarterAndTheEnds) {
  // The input is the share of the blend done, not seconds: the 2 s length doesn't alter the
  // results. At 0.25, EaseInOut gives 3·0.0625 − 2·0.015625 = 0.15625, EaseIn gives 0.25² = 0.0625
  // and EaseOut gives 1 − 0.75² = 0.4375.
  struct Case {
    BlendStyle style;
    float atQuarter;
  } cases[] = {{BlendStyle::Linear, 0.25f},
               {BlendStyle::EaseInOut, 0.15625f},
               {BlendStyle::EaseIn, 0.0625f},
               {BlendStyle::EaseOut, 0.4375f},
               {BlendStyle::Cut, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    CameraBlend b{c.style, 2.0f};
    EXPECT_FLOAT_EQ(b.evaluate(0.25f), c.atQuarter);
    EXPECT_FLOAT_EQ(b.evaluate(1.0f), 1.0f);
    // Progress beyond the end is held at 1, so a late frame can't overshoot the incoming camera.
    EXPECT_FLOAT_EQ(b.evaluate(2.0f), 1.0f);
    // A cut has no start to ease from; it is already complete at a quarter.
    if (c.style != BlendStyle::Cut) {
      EXPECT_FLOAT_EQ(b.evaluate(0.0f), 0.0f);
    }
  }
  // A blend with no time counts as a cut whatever its style.
  EXPECT_TRUE((CameraBlend{BlendStyle::Linear, 0.0f}).isCut());
}

TEST_F(CameraRig, ALinearBlendIsHalfWayAtMidBlendAndDoneAfterItsTime) {
  brain->setDefaultBlend({BlendStyle::Linear, 1.0f});
  VirtualCamera& a = vcam("A", 10, {0, 0, 0});
  a.setFieldOfView(40);
  world.tick();
  EXPECT_FALSE(brain->isBlending()) << "the first camera is cut to";
  VirtualCamera& b = vcam("B", 20, {10, 4, 0});
  b.setFieldOfView(80);
  // Ticks are 1/60 s, so 30 of them are half of the 1 s blend. The tick that starts the blend
  // already counts toward it; otherwise x would be about 4.83, not 5.
  world.tick(30);
  EXPECT_TRUE(brain->isBlending());
  EXPECT_EQ(brain->activeVirtualCamera(), &b);
  EXPECT_EQ(brain->blendingFrom(), &a);
  expectNear(cameraPosition(), {5, 2, 0}, 1e-3f);
  // The lens blends with the pose: halfway from 40 to 80 is 60.
  EXPECT_NEAR(camera->fieldOfView(), 60, 1e-2f);
  world.tick(30);
  EXPECT_FALSE(brain->isBlending());
  expectNear(cameraPosition(), {10, 4, 0}, 1e-5f);
  EXPECT_FLOAT_EQ(camera->fieldOfView(), 80);
}

TEST_F(CameraRig, TheDefaultEaseInOutBlendIsSlowAtTheStart) {
  // A default-built blend replaces the cut from SetUp: ease in and out over 2 s. A quarter of the
  // way the weight is 0.15625, so x is 1.5625 of 10.
  brain->setDefaultBlend(CameraBlend{});
  EXPECT_EQ(brain->defaultBlend().style, BlendStyle::EaseInOut);
  vcam("A", 10, {0, 0, 0});
  world.tick();
  vcam("B", 20, {10, 0, 0});
  world.tick(30);  // a quarter of 2 s
  EXPECT_NEAR(cameraPosition().x, 1.5625f, 1e-3f);
  world.tick(90);
  EXPECT_NEAR(cameraPosition().x, 10, 1e-5f);
}

TEST_F(CameraRig, TheOutgoingCameraKeepsFollowingWhileItFadesOutEvenDisabled) {
  brain->setDefaultBlend({BlendStyle::Linear, 1.0f});
  Transform& runner = target("Runner", {0, 0, 0});
  VirtualCamera& a = vcam("A", 10);
  a.setBinding(FollowBinding::World);
  a.setFollow(&runner);
  a.setFollowOffset({0, 0, 0});
  world.tick();
  VirtualCamera& b = vcam("B", 10, {0, 10, 0});
  // Priorities are equal and B is newer, so B would win anyway. Disabling A makes the blend start
  // from a camera that is already off.
  a.setEnabled(false);
  for (int i = 0; i < 30; ++i) {
    // The runner moves before the tick, so that same frame's pose sees it. After 30 steps it is at
    // z = 3, and half of that is the expected 1.5; a frozen A would give 0.
    runner.setPosition(runner.position() + Vector3(0, 0, 0.1f));
    world.tick();
  }
  EXPECT_EQ(brain->activeVirtualCamera(), &b);
  // Half of A where the runner is now, half of B.
  expectNear(cameraPosition(), {0, 5, 1.5f}, 1e-3f);
}

TEST_F(CameraRig, ASwitchInTheMiddleOfABlendStartsFromWhereTheCameraIs) {
  brain->setDefaultBlend({BlendStyle::Linear, 1.0f});
  vcam("A", 10, {0, 0, 0});
  world.tick();
  VirtualCamera& b = vcam("B", 20, {10, 0, 0});
  world.tick(30);
  ASSERT_NEAR(cameraPosition().x, 5, 1e-3f);
  // C shares x = 5 with the middle of the first blend. Starting from A or B instead would put x
  // near 0 or 10 on the next frame.
  VirtualCamera& c = vcam("C", 30, {5, 10, 0});
  world.tick();
  // One frame into the new blend: still next to where the first blend was.
  EXPECT_NEAR(cameraPosition().x, 5, 0.2f);
  // One frame of a 1 s blend toward y = 10 moves about 0.17.
  EXPECT_LT(cameraPosition().y, 0.5f);
  // The new blend starts from a mixed pose that belongs to no single camera, so there is no
  // outgoing camera to report.
  EXPECT_EQ(brain->blendingFrom(), nullptr);
  // B was part of the interrupted blend. Destroying it at once proves that the running blend no
  // longer needs it.
  destroyImmediate(&b.gameObject());
  world.tick(60);
  EXPECT_EQ(brain->activeVirtualCamera(), &c);
  expectNear(cameraPosition(), {5, 10, 0}, 1e-5f);
}

TEST_F(CameraRig, ACustomBlendForAPairWinsOverTheDefault) {
  brain->setDefaultBlend({BlendStyle::Linear, 4.0f});
  // An empty "from" name matches any outgoing camera. The 4 s default is long enough to tell the
  // rules apart: A to B would reach only about 0.04 after one tick instead of 10.
  brain->setCustomBlends({{"A", "B", {BlendStyle::Cut, 0}}, {"", "C", {BlendStyle::Linear, 1}}});
  VirtualCamera& a = vcam("A", 10, {0, 0, 0});
  world.tick();
  VirtualCamera& b = vcam("B", 20, {10, 0, 0});
  world.tick();
  EXPECT_FALSE(brain->isBlending());
  EXPECT_FLOAT_EQ(cameraPosition().x, 10);
  vcam("C", 30, {20, 0, 0});
  // Half of 1 s from 10 to 20 is 15; the 4 s default would give 11.25.
  world.tick(30);
  EXPECT_NEAR(cameraPosition().x, 15, 1e-3f) << "any camera to C: 1 s";
  (void)a;
  (void)b;
}

TEST_F(CameraRig, ADestroyedOutgoingCameraLeavesTheBlendGoing) {
  brain->setDefaultBlend({BlendStyle::Linear, 1.0f});
  VirtualCamera& a = vcam("A", 10, {0, 0, 0});
  world.tick();
  vcam("B", 20, {10, 0, 0});
  world.tick(15);
  // At this point the blend is a quarter done and A is its source. The brain must keep A's last
  // pose, so that another 15 ticks still reach the halfway x of 5.
  destroy(&a.gameObject());
  world.tick(15);
  EXPECT_TRUE(brain->isBlending());
  EXPECT_NEAR(cameraPosition().x, 5, 1e-3f) << "from A's last pose";
  world.tick(30);
  EXPECT_NEAR(cameraPosition().x, 10, 1e-5f);
}

// [SECTION] Body and aim

TEST_F(CameraRig, FollowWithoutDampingSitsExactlyOnTheTargetPlusItsOffset) {
  const Vector3 at{1, 2, 3};
  const Quaternion turn = euler(30, 90, 0);  // pitched 30° and turned right
  const Vector3 offset{0, 1, -5};
  // World ignores the target's rotation, giving (1, 3, -2). LockToTarget uses all of it, pitch
  // included. LockToTargetYaw keeps only the 90° turn, so the offset becomes (-5, 1, 0) and the
  // camera sits at (-4, 3, 3).
  struct Case {
    FollowBinding binding;
    Vector3 want;
  } cases[] = {
      {FollowBinding::World, at + offset},
      {FollowBinding::LockToTarget, at + turn * offset},
      {FollowBinding::LockToTargetYaw, at + euler(0, 90, 0) * offset},
  };
  Transform& t = target("Target", at);
  t.setRotation(turn);
  VirtualCamera& v = vcam("V", 10);
  v.setFollow(&t);
  v.setFollowOffset(offset);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.binding));
    v.setBinding(c.binding);
    world.tick();
    expectNear(cameraPosition(), c.want, 1e-5f);
    // The pose is also written to the virtual camera's own transform, not just to the real camera.
    expectNear(v.transform().position(), c.want, 1e-5f);
  }
  // It follows every frame.
  v.setBinding(FollowBinding::World);
  t.setPosition({-4, 0, 9});
  world.tick();
  expectNear(cameraPosition(), Vector3(-4, 0, 9) + offset, 1e-5f);
}

TEST_F(CameraRig, DampingClosesAllButOnePercentInItsTimeAtAnyFrameRate) {
  for (double dt : {1.0 / 60, 1.0 / 30, 1.0 / 144}) {
    SCOPED_TRACE(dt);
    Transform& t = target("T", {0, 0, 0});
    VirtualCamera& v = vcam("V", 10 + static_cast<int>(1 / dt));
    v.setBinding(FollowBinding::World);
    v.setFollow(&t);
    v.setFollowOffset(Vec3::zero);
    v.setPositionDamping({0, 0, 0.5f});  // only along z
    // One tick puts the camera on the target first, so the distance to close is exactly 10 when
    // the target jumps.
    world.tick(1, dt);
    t.setPosition({10, 0, 10});
    world.run(0.5, dt);
    EXPECT_NEAR(cameraPosition().x, 10, 1e-5f) << "x is rigid";
    // One percent of 10 is left after 0.5 s, hence 9.9. The share left must multiply over the
    // steps: whether 30, 15 or 72 of them, the product is the same 0.01.
    EXPECT_NEAR(cameraPosition().z, 9.9f, 1e-3f);
    // Both go at once, so the next frame rate starts with no older camera competing.
    destroyImmediate(&t.gameObject());
    destroyImmediate(&v.gameObject());
  }
}

TEST_F(CameraRig, LookAtPointsTheCameraAtTheTarget) {
  Transform& t = target("Target", {3, 0, 4});
  VirtualCamera& v = vcam("V", 10, {0, 5, -10});
  v.setLookAt(&t);
  v.setLookAtOffset({0, 1, 0});
  world.tick();
  // The aim point is the target plus the look-at offset: (3, 0, 4) + (0, 1, 0).
  Vector3 want = glm::normalize(Vector3(3, 1, 4) - Vector3(0, 5, -10));
  expectNear(camera->transform().forward(), want, 1e-5f);
  EXPECT_NEAR(camera->transform().right().y, 0, 1e-5f) << "no roll";
  ASSERT_TRUE(v.state().lookAtPoint.has_value());
  expectNear(*v.state().lookAtPoint, {3, 1, 4}, 1e-6f);
  // The target on the screen's centre.
  Vector3 vp = camera->worldToViewportPoint({3, 1, 4});
  EXPECT_NEAR(vp.x, 0.5f, 1e-4f);
  EXPECT_NEAR(vp.y, 0.5f, 1e-4f);

  // With rotation damping the camera turns toward a target that moved, without snapping.
  v.setRotationDamping(1.0f);
  // Damping was turned on after the aim had settled, so the whole turn starts from the old
  // direction.
  t.setPosition({-20, 0, 4});
  world.tick();
  Vector3 now = camera->transform().forward();
  Vector3 goal = glm::normalize(Vector3(-20, 1, 4) - Vector3(0, 5, -10));
  EXPECT_GT(glm::dot(now, want), glm::dot(goal, want) + 0.01f) << "still near the old aim";
  // The turn is about 66°, or 1.14 rad, so the 0.02 tolerance leaves less than 2% of it to go.
  world.run(1.0);
  expectNear(camera->transform().forward(), goal, 0.02f);
}

TEST_F(CameraRig, TheLensFieldOfViewAndClipPlanesReachTheCamera) {
  camera->setNearClipPlane(0.3f);
  camera->setFarClipPlane(1000);
  VirtualCamera& v = vcam("V", 10);
  v.setFieldOfView(45);
  world.tick();
  EXPECT_FLOAT_EQ(camera->fieldOfView(), 45);
  EXPECT_FLOAT_EQ(camera->nearClipPlane(), 0.3f) << "unset: the camera keeps its own";
  v.setLens({50, 0.1f, 200.0f});
  // Only the field of view changes, from 50 to 60; the clip planes from setLens must survive this
  // call.
  v.setFieldOfView(v.fieldOfView() + 10);  // what a zoom tween does each step
  world.tick();
  EXPECT_FLOAT_EQ(camera->fieldOfView(), 60);
  EXPECT_FLOAT_EQ(camera->nearClipPlane(), 0.1f);
  EXPECT_FLOAT_EQ(camera->farClipPlane(), 200);
}

// [SECTION] Noise

TEST_F(CameraRig, NoiseAtZeroGainsLeavesThePoseExactlyAsItIs) {
  Transform& t = target("Target", {0, 0, 20});
  VirtualCamera& v = vcam("V", 10, {1, 2, 3});
  v.setLookAt(&t);
  v.noise().setAmplitudeGain(0);
  // The noise clock still runs, so only the zero amplitude keeps the camera still.
  v.noise().setFrequencyGain(5);
  for (int i = 0; i < 120; ++i) {
    world.tick();
    // Exact equality on purpose: even a rounding error from applying a zero offset would fail.
    ASSERT_EQ(cameraPosition(), v.state().position);
    ASSERT_EQ(camera->transform().rotation(), v.state().rotation);
  }
  expectNear(cameraPosition(), {1, 2, 3}, 0);
}

TEST_F(CameraRig, NoiseShakesWithinItsAmplitudeAndFadesToNothingWithItsGains) {
  Transform& t = target("Target", {0, 0, 20});
  VirtualCamera& v = vcam("V", 10, {0, 2, 0});
  v.setLookAt(&t);
  const float gain = 2.0f;
  v.noise().setAmplitudeGain(gain);
  v.noise().setFrequencyGain(3);
  // The bounds are for a gain of 1, so they scale with the gain.
  const Vector3 bound = v.noise().profile().positionBound() * gain;
  const Vector3 angleBound = v.noise().profile().rotationBound() * gain;
  ASSERT_GT(bound.x, 0);
  Vector3 largest{0, 0, 0};
  float largestAngle = 0;
  for (int i = 0; i < 600; ++i) {
    world.tick();
    // The noise rides on the pose; the pose itself (what damping remembers) is untouched.
    expectNear(v.state().position, {0, 2, 0}, 1e-5f);
    // The shake is applied along the camera's own axes. Undoing the rotation turns the world
    // offset back into those axes, where the per-axis bounds hold.
    Vector3 local = glm::inverse(v.state().rotation) * (cameraPosition() - v.state().position);
    for (int a = 0; a < 3; ++a) {
      ASSERT_LE(std::fabs(local[a]), bound[a] + 1e-5f) << "axis " << a << " frame " << i;
      largest[a] = std::max(largest[a], std::fabs(local[a]));
    }
    largestAngle =
        std::max(largestAngle, angle(camera->transform().rotation(), v.state().rotation));
  }
  // Staying within the bound would also be true of no shake at all, so each axis must reach 30% of
  // it during these 10 s.
  for (int a = 0; a < 3; ++a) EXPECT_GT(largest[a], bound[a] * 0.3f) << "axis " << a << " moves";
  EXPECT_GT(largestAngle, 0.3f);
  // The three axes can peak together, so the single combined angle is held to the length of the
  // bounds vector.
  EXPECT_LE(largestAngle, glm::length(angleBound) + 1e-3f);

  // A shake fading out: the gains back to 0 put the camera exactly on the pose again.
  v.noise().setAmplitudeGain(0);
  v.noise().setFrequencyGain(0);
  world.tick();
  EXPECT_EQ(cameraPosition(), v.state().position);
  EXPECT_EQ(camera->transform().rotation(), v.state().rotation);
}

TEST(CameraNoise, ItsClockRunsAtTheFrequencyGainAndTheSamplesAreSmooth) {
  CameraNoise n;
  n.setAmplitudeGain(1);
  n.setFrequencyGain(2);
  // The clock adds time multiplied by the gain: 0.5 · 2 = 1. With a gain of 0, ten more seconds
  // add nothing.
  n.advance(0.5f);
  EXPECT_DOUBLE_EQ(n.time(), 1.0);
  n.setFrequencyGain(0);
  n.advance(10);
  EXPECT_DOUBLE_EQ(n.time(), 1.0) << "frequency 0 freezes the wobble";
  // Neighbouring samples 1/60 s apart differ little: a wobble, not a jitter.
  NoiseProfile p = NoiseProfile::handheld();
  for (int i = 0; i < 600; ++i) {
    double t = i / 60.0;
    Vector3 step = p.samplePosition(t + 1 / 60.0) - p.samplePosition(t);
    EXPECT_LT(glm::length(step), 0.03f);
  }
}

// [SECTION] Extensions

// The lock a level's camera carries: the world x is held after the body stage.
class LockX final : public VirtualCameraExtension {
 public:
  float x = 3.0f;
  // Optional and not owned: when set, the list must outlive the ticks that write to it.
  std::vector<std::string>* stages = nullptr;
  // Changes the state before the aim is worked out, so the look-at starts from the pinned x.
  void postBody(VirtualCamera&, CameraState& s, float) override {
    s.position.x = x;
    if (stages) stages->push_back("body");
  }
  void postAim(VirtualCamera&, CameraState&, float) override {
    if (stages) stages->push_back("aim");
  }
  void postNoise(VirtualCamera&, CameraState&, float) override {
    if (stages) stages->push_back("noise");
  }
};

TEST_F(CameraRig, AnExtensionAfterTheBodyStagePinsTheWorldXAndTheAimFollowsIt) {
  Transform& runner = target("Runner", {7, 0, 0});
  VirtualCamera& v = vcam("V", 10);
  v.setBinding(FollowBinding::World);
  v.setFollow(&runner);
  v.setLookAt(&runner);
  v.setFollowOffset({0, 4, -8});
  v.setPositionDamping(0.5f);
  std::vector<std::string> stages;
  auto& lock = v.gameObject().addComponent<LockX>();
  lock.stages = &stages;
  for (int i = 0; i < 90; ++i) {
    // The runner swings between about x = 3 and 11, so an unpinned camera would leave 3.
    runner.setPosition({7.0f + std::sin(i * 0.1f) * 4, 0, i * 0.2f});
    world.tick();
    // Exact even with damping on, because the pin overwrites x after the damped follow.
    ASSERT_EQ(cameraPosition().x, 3.0f) << "frame " << i;
  }
  // 90 frames with three stages each.
  EXPECT_EQ(stages.size(), 270u);
  EXPECT_EQ((std::vector<std::string>(stages.begin(), stages.begin() + 3)),
            (std::vector<std::string>{"body", "aim", "noise"}));
  // Aimed from the pinned place.
  Vector3 want = glm::normalize(runner.position() - cameraPosition());
  expectNear(camera->transform().forward(), want, 1e-4f);
  // Switched off, the extension no longer runs: the follow takes x back.
  lock.setEnabled(false);
  // Without this, damping would let x only drift back, and one tick wouldn't reach the runner.
  v.setPositionDamping(0.0f);
  world.tick();
  EXPECT_NEAR(cameraPosition().x, runner.position().x, 1e-5f);
}

TEST_F(CameraRig, OnlyTheLiveAndTheBlendedFromCamerasAreWorkedOut) {
  brain->setDefaultBlend({BlendStyle::Linear, 0.5f});
  VirtualCamera& a = vcam("A", 10);
  VirtualCamera& b = vcam("B", 5);
  world.tick(3);
  // -1 means never worked out: a camera waiting with a lower priority costs no update.
  EXPECT_EQ(b.lastUpdateFrame(), -1);
  EXPECT_GE(a.lastUpdateFrame(), 0);
  b.setPriority(20);
  // The blend lasts 30 frames, so at frame 10 both cameras are still updated.
  world.tick(10);
  EXPECT_EQ(a.lastUpdateFrame(), b.lastUpdateFrame()) << "A fades out, so it still moves";
  // Now 40 frames in, the blend has ended and A's last update falls behind B's.
  world.tick(30);
  EXPECT_LT(a.lastUpdateFrame(), b.lastUpdateFrame());
}

}  // namespace
