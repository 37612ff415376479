// SPDX-License-Identifier: MIT
// The camera manager: cameras by type from the scene and from a level's rig, switching
// (one enabled, field of view and noise reset, the log line), zoom pulses that do not
// stack and that a switch cuts short, plain and damped shakes, and the x-lock extension.
#include "game/camera/camera_manager.hpp"

#include <gtest/gtest.h>

#include "engine/core/event_log.hpp"
#include "engine/core/time.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/render/render_registration.hpp"
#include "engine/render/virtual_camera.hpp"
#include "engine/tween/tween_module.hpp"
#include "game/camera/vcam_lock_extension.hpp"
#include "game/game_registration.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

using engine::VirtualCamera;
using game::CameraManager;
using Type = CameraManager::VCAMType;

namespace {

// Drives a camera manager in a test world, mostly with cameras built in code and once with a scene
// read from JSON. Cameras are registered by type, and the manager records each one's field of view
// at that moment. Switching makes one of them current and puts it back to its record, and zooms
// and shakes then act on the current camera as the world's clock advances. Tests that zoom or
// shake therefore register a rig and switch first. The last test leaves the manager out and checks
// the lock extension on a single camera.
struct CameraManagerTest : ::testing::Test {
  engine::test::TestWorld world;
  CameraManager* manager = nullptr;

  void SetUp() override {
    world.engine().addModule<engine::TweenModule>();
    manager = &world.create("CameraManager")->addComponent<CameraManager>();
  }
  // The noise gains start at 2 and 3, not 0, so a test that later reads 0 knows the manager has
  // reset them.
  VirtualCamera* vcam(const std::string& name, float fov) {
    VirtualCamera& v = world.create(name)->addComponent<VirtualCamera>();
    v.setFieldOfView(fov);
    v.noise().setAmplitudeGain(2.0f);
    v.noise().setFrequencyGain(3.0f);
    return &v;
  }
  // Makes one camera for each entry, named after its type. The cameras belong to the world, and
  // the dictionary only refers to them. A type given twice would keep the later camera.
  CameraManager::VCAMDictionary rig(std::initializer_list<std::pair<Type, float>> entries) {
    CameraManager::VCAMDictionary out;
    for (auto [type, fov] : entries)
      out[type] = vcam(std::string(CameraManager::vcamTypeName(type)), fov);
    return out;
  }
};

TEST_F(CameraManagerTest, SceneCamerasAreTakenAtInitialisation) {
  // The loader finds components by their type names, so the types have to be registered before the
  // scene below is built.
  engine::registerRenderTypes();
  game::registerFlowTypes();
  game::registerCameraTypes();
  // The two lists pair up by position: StartView goes with object 3 and DefaultView with object 2.
  // The order of the list and the order of the objects differ on purpose for the check on the
  // current camera.
  const char* text = R"({"objects": [
    {"name": "Camera", "id": 1, "components": [
       {"type": "CameraManager", "fields": {"_managerID": "camera",
          "_vcamTypes": ["StartView", "DefaultView"], "_vcamCameras": [{"ref": 3}, {"ref": 2}],
          "_localVcamTarget": {"ref": 4}}}]},
    {"name": "Run", "id": 2, "components": [{"type": "VirtualCamera"}]},
    {"name": "Start", "id": 3, "components": [{"type": "VirtualCamera"}]},
    {"name": "Target", "id": 4}
  ]})";
  engine::Json doc;
  std::string error;
  std::vector<std::unique_ptr<engine::GameObject>> roots;
  ASSERT_TRUE(engine::SceneLoader::parse(text, "cams.json", doc, error)) << error;
  ASSERT_TRUE(engine::SceneLoader::build(doc, "cams.json", roots, error)) << error;
  std::vector<engine::GameObject*> objects;
  // The active scene takes ownership and hands back a plain pointer. The pointers are kept in file
  // order, so index 2 is the object with id 3.
  for (auto& r : roots) objects.push_back(engine::SceneManager::activeScene().adopt(std::move(r)));
  auto* scene = objects[0]->getComponent<CameraManager>();
  auto* start = objects[2]->getComponent<VirtualCamera>();
  // Set to something other than zero so that the check after initialisation shows a reset.
  start->noise().setAmplitudeGain(1.0f);
  scene->initializeVirtual();
  EXPECT_EQ(scene->CurrentStatus(), game::Manager::Status::Ready);
  EXPECT_EQ(scene->vcams().size(), 2u);
  // The first camera listed in the scene, not the lowest type, is the current one.
  EXPECT_EQ(scene->Vcam(), start);
  EXPECT_EQ(scene->Vcam()->noise().amplitudeGain(), 0.0f);
  EXPECT_EQ(scene->LocalVcamTarget(), &objects[3]->transform());
  // The JSON gives the cameras no field of view, so the record holds the value a camera has by
  // default.
  EXPECT_FLOAT_EQ(scene->recordedFieldOfView(Type::StartView), 60.0f);
}

TEST_F(CameraManagerTest, InitialisingWithoutCamerasIsReadyWithNoCurrentCamera) {
  manager->initializeVirtual();
  EXPECT_EQ(manager->CurrentStatus(), game::Manager::Status::Ready);
  EXPECT_EQ(manager->Vcam(), nullptr);
  EXPECT_EQ(manager->ID(), "camera");
}

TEST_F(CameraManagerTest, SwitchingEnablesOnlyTheTypesCameraResetToItsRecord) {
  manager->initializeVcams(
      rig({{Type::DefaultView, 50}, {Type::StartView, 40}, {Type::DeathView, 70}}));
  engine::GameObject* target = world.create("LocalTarget");
  target->transform().setLocalPosition({1, 2, 3});
  engine::test::LogCapture log;
  // DefaultView comes round twice, so the loop also covers going back to a camera that was
  // switched off in between.
  for (Type type : {Type::StartView, Type::DefaultView, Type::DeathView, Type::DefaultView}) {
    SCOPED_TRACE(CameraManager::vcamTypeName(type));
    manager->switchToVcam(type);
    for (const auto& [t, v] : manager->vcams()) EXPECT_EQ(v->enabled(), t == type);
    EXPECT_EQ(manager->Vcam(), manager->vcams().at(type).get());
    EXPECT_EQ(manager->Vcam()->noise().amplitudeGain(), 0.0f);
    EXPECT_EQ(manager->Vcam()->noise().frequencyGain(), 0.0f);
    EXPECT_TRUE(
        log.contains("Current camera type: " + std::string(CameraManager::vcamTypeName(type))));
  }
  EXPECT_FLOAT_EQ(manager->Vcam()->fieldOfView(), 50.0f);
}

TEST_F(CameraManagerTest, ARigReplacingATypeTakesTheNewCamerasFieldOfViewAsTheRecord) {
  manager->initializeVcams(rig({{Type::DefaultView, 50}, {Type::DeathView, 70}}));
  VirtualCamera* second = vcam("Death2", 35);
  // Registering over an existing type replaces the camera and its record together. If the old 70
  // stayed, the next switch would force it on the new camera.
  manager->initializeVcam(Type::DeathView, second);
  EXPECT_EQ(manager->vcams().at(Type::DeathView).get(), second);
  EXPECT_FLOAT_EQ(manager->recordedFieldOfView(Type::DeathView), 35.0f);
  manager->removeVcam(Type::DeathView);
  EXPECT_EQ(manager->vcams().count(Type::DeathView), 0u);
  // A type without a camera reads as 0 and is not an error.
  EXPECT_FLOAT_EQ(manager->recordedFieldOfView(Type::DeathView), 0.0f);
}

TEST_F(CameraManagerTest, ZoomPulsesGoOutAndBackAndDoNotStack) {
  manager->initializeVcams(rig({{Type::DefaultView, 50}}));
  manager->switchToVcam(Type::DefaultView);
  // A pulse of one second spends half of it widening from 50 to 60 and the other half returning.
  manager->zoomOutBack(10, 1.0f);
  world.run(0.25);
  float quarter = manager->Vcam()->fieldOfView();
  EXPECT_GT(quarter, 55.0f);  // ease-out: more than half-way at half the time
  EXPECT_LT(quarter, 60.0f);
  // A second pick-up half a pulse later does nothing.
  manager->zoomOutBack(10, 1.0f);
  world.run(0.25);
  EXPECT_NEAR(manager->Vcam()->fieldOfView(), 60.0f, 1e-3f);
  world.run(0.25);
  // 0.75 seconds in, the way back is half done, and being linear it stands at 55.
  EXPECT_NEAR(manager->Vcam()->fieldOfView(), 55.0f, 0.1f);  // linear way back
  // Reaches 1.05 seconds, just past the end of the pulse.
  world.run(0.3);
  EXPECT_NEAR(manager->Vcam()->fieldOfView(), 50.0f, 1e-3f);
  EXPECT_FALSE(manager->isZooming());
  // Once it has ended, a new pulse starts.
  manager->zoomOutBack(4, 0.5f);
  world.run(0.25);
  // Half of a 0.5 second pulse is 0.25, so this is its peak: 50 + 4.
  EXPECT_NEAR(manager->Vcam()->fieldOfView(), 54.0f, 1e-3f);
}

TEST_F(CameraManagerTest, ASwitchInTheMiddleOfAPulseRestoresTheRecordAndFreesThePulse) {
  manager->initializeVcams(rig({{Type::DefaultView, 50}, {Type::ActionView, 65}}));
  manager->switchToVcam(Type::DefaultView);
  manager->zoomOutBack(10, 1.0f);
  // Stops inside the outward half, while the field of view is still moving.
  world.run(0.3);
  manager->switchToVcam(Type::ActionView);
  EXPECT_FALSE(manager->isZooming());
  EXPECT_FLOAT_EQ(manager->Vcam()->fieldOfView(), 65.0f);
  // Long enough for the rest of the pulse to have played, so a tween left alive would have changed
  // the field of view by now.
  world.run(1.0);
  EXPECT_FLOAT_EQ(manager->Vcam()->fieldOfView(), 65.0f);  // the killed pulse stays killed
  // The old camera is left where the pulse was, and gets its record back when it returns.
  EXPECT_GT(manager->vcams().at(Type::DefaultView)->fieldOfView(), 50.0f);
  manager->switchToVcam(Type::DefaultView);
  // Switching restores the record, so the half-finished zoom does not become the camera's new
  // normal.
  EXPECT_FLOAT_EQ(manager->Vcam()->fieldOfView(), 50.0f);
  // The next pulse starts at once.
  manager->zoomOutBack(10, 1.0f);
  EXPECT_TRUE(manager->isZooming());
}

TEST_F(CameraManagerTest, ZoomAndZoomCachedTweenTheCurrentCameraAndKeepTheRecord) {
  manager->initializeVcams(rig({{Type::DefaultView, 50}, {Type::EndView, 40}}));
  manager->switchToVcam(Type::EndView);
  // The amount is relative, and a negative one narrows the view: 40 - 10 = 30.
  manager->zoom(-10, 0.5f);
  world.run(0.55);
  EXPECT_NEAR(manager->Vcam()->fieldOfView(), 30.0f, 1e-3f);
  EXPECT_FLOAT_EQ(manager->recordedFieldOfView(Type::EndView), 40.0f);
  // Goes back to the record, which works only because zoom left it at 40.
  manager->zoomCached(0.5f);
  world.run(0.55);
  EXPECT_NEAR(manager->Vcam()->fieldOfView(), 40.0f, 1e-3f);
}

TEST_F(CameraManagerTest, TargetsGoToEveryRegisteredCamera) {
  manager->initializeVcams(rig({{Type::DefaultView, 50}, {Type::EndView, 40}}));
  engine::Transform& a = world.create("A")->transform();
  engine::Transform& b = world.create("B")->transform();
  manager->setTarget(&a);
  manager->setLookAtTarget(&b);
  for (const auto& [t, v] : manager->vcams()) {
    EXPECT_EQ(v->follow(), &a);
    // The look-at target was set on its own afterwards and has not disturbed the follow target.
    EXPECT_EQ(v->lookAt(), &b);
  }
  // Null is a valid target and detaches every camera.
  manager->setFollowTarget(nullptr);
  for (const auto& [t, v] : manager->vcams()) EXPECT_EQ(v->follow(), nullptr);
}

TEST_F(CameraManagerTest, APlainShakeHoldsItsGainsForItsDurationThenStops) {
  manager->initializeVcams(rig({{Type::DefaultView, 50}}));
  manager->switchToVcam(Type::DefaultView);
  // The arguments are the duration, the amplitude gain, the frequency gain and whether the shake
  // fades. The gains are in place as soon as the call returns, before any tick.
  manager->shake(0.5f, 2.0f, 4.0f, false);
  EXPECT_FLOAT_EQ(manager->Vcam()->noise().amplitudeGain(), 2.0f);
  EXPECT_FLOAT_EQ(manager->Vcam()->noise().frequencyGain(), 4.0f);
  world.run(0.4);
  EXPECT_FLOAT_EQ(manager->Vcam()->noise().amplitudeGain(), 2.0f);
  // The two runs add up to 0.6 seconds, and so read the gains on either side of the 0.5 second
  // end.
  world.run(0.2);
  EXPECT_EQ(manager->Vcam()->noise().amplitudeGain(), 0.0f);
  EXPECT_EQ(manager->Vcam()->noise().frequencyGain(), 0.0f);
  // A new shake replaces a running one.
  manager->shakeOnce(1.0f, 1.0f, 1.0f, false);
  world.run(0.5);
  manager->shake(0.3f, 3.0f, 3.0f, false);
  // At 0.85 seconds the second shake is over, while the first would have lasted until 1.0. A gain
  // of zero shows that the first no longer has a say.
  world.run(0.35);
  EXPECT_EQ(manager->Vcam()->noise().amplitudeGain(), 0.0f);
}

TEST_F(CameraManagerTest, ADampedShakeFadesInStepsOfItsFirstFrame) {
  manager->initializeVcams(rig({{Type::DefaultView, 50}}));
  manager->switchToVcam(Type::DefaultView);
  // The step is fixed when the shake starts, so a frame of known length has to come before it. A
  // quarter of a second in a one second shake makes four steps, each taking 8 / 4 = 2 off the
  // amplitude and 4 / 4 = 1 off the frequency.
  world.tick(1, 0.25);  // the frame time the shake's step is taken from
  manager->shake(1.0f, 8.0f, 4.0f, true);
  // The first sample is taken before any tick and holds the full gains.
  std::vector<float> amplitudes{manager->Vcam()->noise().amplitudeGain()};
  std::vector<float> frequencies{manager->Vcam()->noise().frequencyGain()};
  // One tick more than the four steps, to show that the gains stay at zero and do not go below it.
  for (int i = 0; i < 5; ++i) {
    world.tick(1, 0.25);
    amplitudes.push_back(manager->Vcam()->noise().amplitudeGain());
    frequencies.push_back(manager->Vcam()->noise().frequencyGain());
  }
  // Exact comparison is fine here, since every value involved is represented exactly in a float.
  EXPECT_EQ(amplitudes, (std::vector<float>{8, 6, 4, 2, 0, 0}));
  EXPECT_EQ(frequencies, (std::vector<float>{4, 3, 2, 1, 0, 0}));
}

TEST_F(CameraManagerTest, ADampedShakeStartedWhileTimeStandsStillStillEnds) {
  manager->initializeVcams(rig({{Type::DefaultView, 50}}));
  manager->switchToVcam(Type::DefaultView);
  engine::Time::setTimeScale(0.0f);
  // Makes the latest frame time zero before the shake takes its step from it. A step of zero would
  // never bring the gains down.
  world.tick();
  manager->shake(0.5f, 8.0f, 4.0f, true);
  world.tick(40);  // two thirds of a real second
  // The time scale is global, so it is put back before the checks and does not carry over into
  // later tests.
  engine::Time::setTimeScale(1.0f);
  EXPECT_EQ(manager->Vcam()->noise().amplitudeGain(), 0.0f);
  EXPECT_EQ(manager->Vcam()->noise().frequencyGain(), 0.0f);
  EXPECT_EQ(world.engine().routines().count(), 0u) << "the shake has ended";
}

TEST(VcamLockExtension, PinsTheWorldXAfterTheBodyStageOnly) {
  engine::test::TestWorld world;
  engine::GameObject* target = world.create("Target");
  target->transform().setPosition({7, 1, 20});
  engine::GameObject* camObject = world.create("Vcam");
  VirtualCamera& cam = camObject->addComponent<VirtualCamera>();
  cam.setFollow(&target->transform());
  cam.setBinding(engine::FollowBinding::World);
  cam.setFollowOffset({0, 3, -8});
  // Without damping the camera reaches its place in a single update, so the positions below can be
  // worked out by hand.
  cam.setPositionDamping(0.0f);
  game::VcamLockExtension& lock = camObject->addComponent<game::VcamLockExtension>();
  EXPECT_FLOAT_EQ(lock.XPosition(), 3.0f);
  // Makes the first update jump to the target and not ease in from where the camera was created.
  cam.snapNextUpdate();
  cam.updateState(1.0f / 60);
  // Following alone would give (7, 1, 20) + (0, 3, -8) = (7, 4, 12). Only x is replaced, by the
  // lock's initial 3, while y and z keep what the follow gave.
  EXPECT_FLOAT_EQ(cam.state().position.x, 3.0f);
  EXPECT_FLOAT_EQ(cam.state().position.y, 4.0f);
  EXPECT_FLOAT_EQ(cam.state().position.z, 12.0f);
  lock.setXPosition(-1.5f);
  target->transform().setPosition({-9, 1, 30});
  cam.updateState(1.0f / 60);
  // The target has moved to x = -9, but x stays at the new lock value, and z still follows: 30 - 8
  // = 22.
  EXPECT_FLOAT_EQ(cam.state().position.x, -1.5f);
  EXPECT_FLOAT_EQ(cam.state().position.z, 22.0f);
}

}  // namespace
