// SPDX-License-Identifier: MIT
// The swipe hint's marker between its two points, the finish hand between two dancers'
// screen points, and the billboard facing the camera's way.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "engine/anim/anim_registration.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/animator_controller.hpp"
#include "engine/render/camera.hpp"
#include "engine/tween/tween_module.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_conversions.hpp"
#include "game/ui/ui_bilboard.hpp"
#include "game/ui/ui_finish_zone_helper.hpp"
#include "game/ui/ui_swipe_hint.hpp"
#include "tests/engine/ui/ui_test_support.hpp"
#include "tests/game/ui/ui_scene_support.hpp"
#include "tests/support/test_world.hpp"

using engine::Vector2;
using engine::Vector3;

namespace {

// The ref numbers point at the id of another object in the same scene. The slide runs from -200 to
// 200 in 0.5 s, and the marker is placed at (35, 12) so that its move to the left edge at creation
// can be seen.
const char* kSwipeScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "SwipeHint", "id": 1, "components": [
       {"type": "RectTransform"},
       {"type": "UISwipeHint", "fields": {"_blinkTransform": {"ref": 2}, "_textHintLabel": {"ref": 3},
                                          "_blinkDuration": 0.5, "_maxBlinkOffset": 200}}],
     "children": [
       {"name": "Marker", "id": 2, "components": [{"type": "RectTransform",
                                                   "fields": {"anchoredPosition": [35, 12]}},
                                                  {"type": "Image"}]},
       {"name": "Label", "id": 3, "components": [{"type": "RectTransform"},
                                                 {"type": "Text", "fields": {"text": "SWIPE"}}]}]}]}
]})";

// Members are built from top to bottom and destroyed in reverse, so the 540 by 960 screen is in
// force before the world exists and until after it is gone.
struct SwipeHintTest : ::testing::Test {
  engine::test::ScopedScreen screen{540, 960};
  engine::test::TestWorld world;
  engine::GameObject* canvas = nullptr;
  game::UISwipeHint* hint = nullptr;
  void SetUp() override {
    // The tween module goes in before the scene, because the hint has already set itself up by the
    // time loadScene returns.
    world.engine().addModule<engine::TweenModule>();
    canvas = game::test::loadScene(kSwipeScene);
    hint = game::test::find(canvas, "SwipeHint")->getComponent<game::UISwipeHint>();
  }
  float x() const { return hint->BlinkTransform()->anchoredPosition().x; }
};

TEST_F(SwipeHintTest, TheMarkerSlidesLeftToRightPausesAndStartsAgainFromTheLeft) {
  // At creation the marker is put on the left edge of its slide, at y 0.
  EXPECT_EQ(hint->BlinkTransform()->anchoredPosition(), Vector2(-200, 0));
  hint->show();
  float previous = x();
  // Slide: 0.5 s, only rightward, ending on +200.
  for (int frame = 0; frame < 30; ++frame) {
    world.tick();
    EXPECT_GE(x(), previous - 1e-3f) << frame;
    previous = x();
  }
  EXPECT_NEAR(x(), 200.0f, 1e-3f);
  // Pause: 0.5 s at +200.
  world.run(0.4);
  EXPECT_NEAR(x(), 200.0f, 1e-3f);
  // Next round: from the left again, moving right.
  world.run(0.15);
  EXPECT_LT(x(), 0.0f);
  EXPECT_GT(x(), -200.0f);
  EXPECT_FLOAT_EQ(hint->BlinkTransform()->anchoredPosition().y, 0.0f);
}

TEST_F(SwipeHintTest, HideAndResetPutTheMarkerBackAndPause) {
  hint->show();
  // Half of the slide, so the marker is well away from its left edge when hide puts it back.
  world.run(0.25);
  hint->hide();
  EXPECT_FALSE(hint->gameObject().activeSelf());
  EXPECT_FALSE(hint->isPlaying());
  EXPECT_EQ(x(), -200.0f);
  world.run(1.0);
  EXPECT_EQ(x(), -200.0f);  // paused, not just hidden

  hint->show();
  EXPECT_TRUE(hint->gameObject().activeSelf());
  EXPECT_TRUE(hint->isPlaying());
  // A show after a hide has to start the movement again, not only make the object visible.
  world.run(0.25);
  EXPECT_GT(x(), -200.0f);
  hint->reset();
  EXPECT_TRUE(hint->gameObject().activeSelf());
  EXPECT_EQ(x(), -200.0f);
  // Reset leaves the object active, so only the pause can keep the marker still. A running slide
  // would have reached the right edge in this time.
  world.run(0.5);
  EXPECT_EQ(x(), -200.0f);
}

// The delay is the pause on each dancer and the duration is the trip between them, both 0.5 s, so
// a full round there and back takes 2 s. The Animator gets its controller in SetUp.
const char* kHandScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Helper", "id": 1, "components": [
       {"type": "RectTransform"},
       {"type": "UIFinishZoneHelper", "fields": {
          "_hintTransform": {"ref": 2}, "_animatedHintHand": {"ref": 3},
          "_animatedHandMovementDelay": 0.5, "_animatedHandMovementDuration": 0.5}}],
     "children": [
       {"name": "HintText", "id": 2, "components": [{"type": "RectTransform"},
                                                    {"type": "Text", "fields": {"text": "TAP THEM"}}]},
       {"name": "Hand", "id": 3, "components": [{"type": "RectTransform"}, {"type": "Image"},
                                                {"type": "Animator"}]}]}]}
]})";

// Sets up a main camera, the helper with its text and hand, and a small animator controller. The
// tests pass world points to show and compare the hand with screen points they work out through
// the same camera.
struct FinishHandTest : ::testing::Test {
  engine::test::ScopedScreen screen{540, 960};
  engine::test::TestWorld world;
  engine::Camera* camera = nullptr;
  game::UIFinishZoneHelper* helper = nullptr;
  engine::GameObject* text = nullptr;
  engine::GameObject* hand = nullptr;

  void SetUp() override {
    world.engine().addModule<engine::TweenModule>();
    // The animation types must be known before the scene is loaded, because the hand there has an
    // Animator.
    engine::registerAnimationTypes();
    engine::GameObject* cam = world.create("Camera");
    // No field of the helper refers to a camera, so the tag marks the one it is meant to use.
    cam->setTag("MainCamera");
    camera = &cam->addComponent<engine::Camera>();
    // At z = -10 the camera has the tests' points, at z = 5, in front of it, which projecting them
    // to the screen requires.
    cam->transform().setPosition({0, 2, -10});
    engine::GameObject* canvas = game::test::loadScene(kHandScene);
    helper = game::test::find(canvas, "Helper")->getComponent<game::UIFinishZoneHelper>();
    text = game::test::find(canvas, "Helper/HintText");
    hand = game::test::find(canvas, "Helper/Hand");
    std::string error;
    // One idle state is enough: the tests look only at the Animate parameter, which the helper
    // switches and animate() reads back.
    auto controller = engine::AnimatorController::parse(
        {{"name", "Hand"},
         {"parameters", {{{"name", "Animate"}, {"type", "bool"}}}},
         {"states", {{{"name", "Idle"}}}}},
        "hand", error);
    // A fatal failure here ends SetUp, and the test framework then skips the test body, so no test
    // runs with a null controller.
    ASSERT_TRUE(controller) << error;
    hand->getComponent<engine::Animator>()->setController(controller);
  }
  // Read in the same screen space that worldToScreenPoint fills, so the two can be compared
  // directly.
  Vector2 handPoint() const {
    return hand->getComponent<engine::RectTransform>()->screenPosition();
  }
  bool animate() const { return hand->getComponent<engine::Animator>()->getBool("Animate"); }
};

TEST_F(FinishHandTest, HiddenAtCreationThenMovesBetweenTheScreenPointsOfShow) {
  EXPECT_FALSE(text->activeSelf());
  EXPECT_FALSE(hand->activeSelf());
  const Vector3 p1{-2, 0, 5}, p2{2, 0, 5};
  Vector2 s1, s2;
  // The expected points are worked out before the camera moves, since afterwards the same world
  // points would land elsewhere on the screen.
  ASSERT_TRUE(engine::worldToScreenPoint(*camera, p1, s1));
  ASSERT_TRUE(engine::worldToScreenPoint(*camera, p2, s2));
  helper->show(p1, p2);
  EXPECT_TRUE(text->activeSelf());
  EXPECT_TRUE(hand->activeSelf());
  EXPECT_LT(glm::distance(handPoint(), s1), 0.01f);

  // The camera moves away; the hand keeps the points taken at show.
  camera->transform().setPosition({30, 10, -40});
  world.tick();
  EXPECT_TRUE(animate());  // pausing on the first dancer, animated
  // With the tick before it, about 0.47 s have passed, just short of the end of the 0.5 s pause.
  world.run(0.45);
  EXPECT_LT(glm::distance(handPoint(), s1), 0.01f);
  // About 0.77 s after the show, the hand is roughly halfway through the trip that lasts from 0.5
  // to 1.0 s.
  world.run(0.3);  // moving, not animated
  EXPECT_FALSE(animate());
  Vector2 mid = handPoint();
  EXPECT_GT(mid.x, s1.x + 1);
  EXPECT_LT(mid.x, s2.x - 1);
  // At about 1.07 s the trip is over and the pause on the second dancer has begun.
  world.run(0.3);  // on the second dancer
  EXPECT_LT(glm::distance(handPoint(), s2), 0.01f);
  EXPECT_TRUE(animate());
  // At about 2.07 s the second pause, up to 1.5 s, and the way back, up to 2.0 s, are both done.
  world.run(1.0);  // pause, then back
  EXPECT_LT(glm::distance(handPoint(), s1), 0.01f);
  EXPECT_EQ(helper->FirstPoint(), s1);
  EXPECT_EQ(helper->SecondPoint(), s2);
}

TEST_F(FinishHandTest, HideHandKeepsTheTextHideRemovesBoth) {
  helper->show({-1, 0, 5}, {1, 0, 5});
  // Stops the hand in the middle of its trip, so hideHand has a running movement to end.
  world.run(0.7);
  helper->hideHand();
  EXPECT_TRUE(text->activeSelf());
  EXPECT_FALSE(hand->activeSelf());
  EXPECT_FALSE(helper->isAnimating());
  // Brings the hand back, so that hide is tested with both elements on screen.
  helper->show({-1, 0, 5}, {1, 0, 5});
  helper->hide();
  EXPECT_FALSE(text->activeSelf());
  EXPECT_FALSE(hand->activeSelf());
  EXPECT_FALSE(helper->isAnimating());
}

// The label copies the camera's direction and does not turn towards its position. It stands off
// the line of sight, at (3, 1, 4), so the two would differ: the camera looks along (0, -5, 10),
// while the line from it to the label is (3, -4, 14).
TEST(UIBilboard, FacesTheWayTheCameraLooksAfterEveryFrame) {
  engine::test::TestWorld world;
  engine::GameObject* cam = world.create("Camera");
  engine::Camera& camera = cam->addComponent<engine::Camera>();
  cam->transform().setPosition({0, 5, -10});
  cam->transform().lookAt({0, 0, 0});
  engine::GameObject* label = world.create("Label");
  label->transform().setPosition({3, 1, 4});
  label->addComponent<game::UIBilboard>();
  world.tick();
  EXPECT_LT(glm::distance(label->transform().forward(), camera.transform().forward()), 1e-4f);
  EXPECT_LT(glm::distance(label->transform().position(), Vector3(3, 1, 4)), 1e-5f);
  // The camera turns; the label follows at the next frame's end.
  cam->transform().lookAt({10, 0, 0});
  world.tick();
  EXPECT_LT(glm::distance(label->transform().forward(), camera.transform().forward()), 1e-4f);
  // The camera rolls (a shake, a tilted view): the label still faces its way, upright.
  cam->transform().rotate(engine::Vec3::forward, 30.0f, engine::Space::Self);
  world.tick();
  EXPECT_LT(glm::distance(label->transform().forward(), camera.transform().forward()), 1e-4f);
  EXPECT_NEAR(glm::dot(label->transform().right(), engine::Vec3::up), 0.0f, 1e-4f)
      << "no roll: the label's right axis stays level";
}

}  // namespace
