// SPDX-License-Identifier: MIT
// Pointers over elements (overlaps, elements that let pointers through, inactive ones,
// canvas order) and clicks routed to the topmost button only.
#include "engine/ui/event_system.hpp"

#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_module.hpp"
#include "tests/engine/ui/ui_test_support.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using engine::test::ScopedScreen;

namespace {

class EventSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    feed = &world.engine().addModule<test::InputFeed>();
    ui = &world.engine().addModule<UIModule>();
    canvas = &test::makeCanvas();
  }
  // Screen pixels at 540 × 960 of a canvas point given from the canvas centre.
  static Vector2 px(float x, float y) { return Vector2(270 + x * 0.5f, 480 + y * 0.5f); }

  ScopedScreen screen{540, 960};
  test::TestWorld world;
  test::InputFeed* feed = nullptr;
  UIModule* ui = nullptr;
  Canvas* canvas = nullptr;
};

TEST_F(EventSystemTest, TopmostTargetsFirstAndPassThroughElementsSkipped) {
  // Back covers x from -200 to 200, Front 50 to 250 and Ghost -250 to -50, so x = 150 lies in Back
  // and Front, 230 in Front alone, and -150 in Back and Ghost.
  Image& back = test::makeImage("Back", canvas->transform(), {0, 0}, {400, 400});
  Image& front = test::makeImage("Front", canvas->transform(), {150, 0}, {200, 200});
  Image& ghost = test::makeImage("Ghost", canvas->transform(), {-150, 0}, {200, 200});
  ghost.setRaycastTarget(false);
  // Stretched over the whole canvas and created after the images, the caption is in no expected
  // list, although its raycast target is not switched off here.
  Text& caption =
      test::makeElement("Caption", canvas->transform(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0})
          .gameObject()
          .addComponent<Text>();
  caption.setText("covers everything but lets taps through");
  EventSystem& es = EventSystem::current();

  struct Case {
    const char* where;
    Vector2 point;
    std::vector<Graphic*> hits;
  } cases[] = {
      {"overlap of back and front", px(150, 0), {&front, &back}},
      {"front only", px(230, 0), {&front}},
      {"back under the pass-through image", px(-150, 0), {&back}},
      {"pass-through image only", px(-320, 0), {}},
      {"nothing", px(0, 600), {}},
      {"edge of the back image", px(-200, 200), {&back}},
  };
  for (const Case& c : cases) {
    std::vector<Graphic*> got;
    for (const RaycastResult& r : es.raycastAll(c.point)) got.push_back(r.graphic);
    EXPECT_EQ(got, c.hits) << c.where;
    EXPECT_EQ(es.isPointOverGameObject(c.point), !c.hits.empty()) << c.where;
  }

  front.gameObject().setActive(false);
  EXPECT_EQ(es.raycastAll(px(230, 0)).size(), 0u) << "an inactive element catches nothing";
  // Front is already inactive, and neither it nor Ghost reaches x = 0, so Back alone decides the
  // answer. It is enabled again before the canvas is switched off, which leaves the canvas as the
  // only reason.
  back.setEnabled(false);
  EXPECT_FALSE(es.isPointOverGameObject(px(0, 0))) << "a disabled image catches nothing";
  back.setEnabled(true);
  canvas->gameObject().setActive(false);
  EXPECT_FALSE(es.isPointOverGameObject(px(0, 0))) << "an inactive canvas catches nothing";
}

TEST_F(EventSystemTest, LaterSortingOrderIsOnTopWhateverTheCreationOrder) {
  Canvas& popup = test::makeCanvas("Popup", 10);
  Image& low = test::makeImage("Low", canvas->transform(), {0, 0}, {300, 300});
  Image& high = test::makeImage("High", popup.transform(), {0, 0}, {300, 300});
  // Popup has order 10 and was created later; raising the older canvas to 20 after both images
  // exist must still put Low in front.
  canvas->setSortingOrder(20);
  auto hits = EventSystem::current().raycastAll(px(0, 0));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].graphic, &low);
  EXPECT_EQ(hits[1].graphic, &high);
  // World-space canvases are labels: they never catch pointers.
  popup.setRenderMode(CanvasRenderMode::WorldSpace);
  canvas->setRenderMode(CanvasRenderMode::WorldSpace);
  EXPECT_TRUE(EventSystem::current().raycastAll(px(0, 0)).empty());
}

TEST_F(EventSystemTest, PointerOverIsAskedPerFinger) {
  test::makeImage("Button", canvas->transform(), {0, 0}, {200, 200});
  // The first argument counts ticks from now: 0 arrives on the next tick, 1 on the one after. The
  // last one is the finger's id.
  feed->down(0, px(0, 0), 1);
  feed->down(0, px(0, 700), 2);
  world.tick();
  EventSystem& es = EventSystem::current();
  EXPECT_TRUE(es.isPointerOverGameObject(1));
  EXPECT_FALSE(es.isPointerOverGameObject(2));
  EXPECT_FALSE(es.isPointerOverGameObject(3)) << "a finger that does not touch is over nothing";
  EXPECT_TRUE(es.isPointerOverGameObject(-1)) << "the primary pointer is finger 1";
}

// The game's check on the frame a touch begins: a tap on a button must not start the run.
class FirstTouchProbe final : public Component {
 public:
  std::vector<bool> began;  // over an element, for every touch that began
 protected:
  void update() override {
    // getTouch(0) needs a touch to return. Only the first touch is looked at, and its Began phase
    // lasts one frame, so a tap adds one entry.
    if (Input::touchCount() < 1) return;
    Touch t = Input::getTouch(0);
    if (t.phase == TouchPhase::Began)
      began.push_back(EventSystem::current().isPointerOverGameObject(t.fingerId));
  }
};

struct ClickFixture : EventSystemTest {
  void SetUp() override {
    EventSystemTest::SetUp();
    // Created in this order on one canvas, so Upper lies over Lower. Lower covers x from -150 to
    // 150 and Upper -50 to 250: x = 50 hits both, -100 and -120 Lower alone. Other lies apart, at
    // y from 400 to 600.
    lower = &makeButton("Lower", {0, 0}, lowerClicks);
    upper = &makeButton("Upper", {100, 0}, upperClicks);
    other = &makeButton("Other", {0, 500}, otherClicks);
  }
  Button& makeButton(const char* name, Vector2 at, int& counter) {
    Image& img = test::makeImage(name, canvas->transform(), at, {300, 200});
    Button& b = img.gameObject().addComponent<Button>();
    // The handler keeps a reference to the counter, which must live as long as clicks can come;
    // the callers pass fields of the fixture.
    b.onClick().add([&counter] { ++counter; });
    return b;
  }
  Button *lower = nullptr, *upper = nullptr, *other = nullptr;
  int lowerClicks = 0, upperClicks = 0, otherClicks = 0;
};

TEST_F(ClickFixture, TapOnOverlapClicksOnlyTheTopmostButton) {
  auto& probe = GameObject::create("Game")->addComponent<FirstTouchProbe>();
  feed->down(0, px(50, 0));
  feed->up(1, px(50, 0));
  // Press and release are both queued, but this tick delivers only the press, so the pressed state
  // can be seen before the release.
  world.tick();
  EXPECT_EQ(upper->state(), ButtonState::Pressed);
  EXPECT_EQ(lower->state(), ButtonState::Normal);
  world.tick(2);
  EXPECT_EQ(upperClicks, 1);
  EXPECT_EQ(lowerClicks, 0);
  EXPECT_EQ(upper->state(), ButtonState::Normal);
  EXPECT_EQ(probe.began, std::vector<bool>{true});
  // A tap on empty screen reaches the game.
  feed->down(0, px(0, -700));
  feed->up(1, px(0, -700));
  world.tick(2);
  EXPECT_EQ(probe.began, (std::vector<bool>{true, false}));
  EXPECT_EQ(upperClicks + lowerClicks + otherClicks, 1);
}

TEST_F(ClickFixture, DownAndUpOnDifferentButtonsClicksNeither) {
  feed->down(0, px(-100, 0));
  // The finger leaves Lower for Other before it lifts: Lower no longer has it, and Other never got
  // the press, so neither counts a click.
  feed->move(1, px(0, 500));
  feed->up(2, px(0, 500));
  world.tick();
  EXPECT_EQ(lower->state(), ButtonState::Pressed);
  world.tick();
  EXPECT_EQ(lower->state(), ButtonState::Normal) << "the finger slid off";
  world.tick(2);
  EXPECT_EQ(lowerClicks, 0);
  EXPECT_EQ(otherClicks, 0);
}

TEST_F(ClickFixture, SlidingOffAndBackStillClicks) {
  feed->down(0, px(-100, 0));
  // y = 300 lies between Lower's edge at 100 and Other's at 400, so the finger is over nothing. It
  // returns to another point, (-110, 10): a click needs the same button, not the same place.
  feed->move(1, px(-100, 300));
  feed->move(2, px(-110, 10));
  feed->up(3, px(-110, 10));
  world.tick(5);
  EXPECT_EQ(lowerClicks, 1);
}

TEST_F(ClickFixture, ButtonsThatAreNotInteractableClickNotAndShieldWhatIsBelow) {
  upper->setInteractable(false);
  EXPECT_EQ(upper->state(), ButtonState::Disabled);
  EXPECT_EQ(upper->targetGraphic()->tint(), upper->disabledColor());
  feed->down(0, px(50, 0));
  feed->up(1, px(50, 0));
  world.tick(3);
  EXPECT_EQ(upperClicks, 0);
  EXPECT_EQ(lowerClicks, 0) << "the press stops at the topmost element";
  // Made non-interactable while held: the release does nothing.
  feed->down(0, px(0, 500));
  world.tick();
  other->setInteractable(false);
  feed->up(0, px(0, 500));
  world.tick(2);
  EXPECT_EQ(otherClicks, 0);
  // A click on the part of the lower button that nothing covers still works.
  feed->down(0, px(-120, 0));
  feed->up(1, px(-120, 0));
  world.tick(3);
  EXPECT_EQ(lowerClicks, 1);
}

TEST_F(ClickFixture, TwoFingersOnTwoButtonsClickBoth) {
  feed->down(0, px(-120, 0), 1);
  // Each finger holds its own button, and the first release, one tick earlier, must not end the
  // other's press.
  feed->down(0, px(0, 500), 2);
  feed->up(1, px(-120, 0), 1);
  feed->up(2, px(0, 500), 2);
  world.tick(4);
  EXPECT_EQ(lowerClicks, 1);
  EXPECT_EQ(otherClicks, 1);
}

TEST_F(ClickFixture, AButtonDestroyedWhileHeldIsForgotten) {
  feed->down(0, px(0, 500));
  world.tick();
  EXPECT_EQ(ui->eventSystem().heldCount(), 1u);
  destroy(&other->gameObject());
  // A tick without the button passes before the finger lifts. From the destroy on, `other` must
  // not be used; the counter may be, since it belongs to the fixture.
  world.tick();
  feed->up(0, px(0, 500));
  world.tick(2);
  EXPECT_EQ(otherClicks, 0);
  EXPECT_EQ(ui->eventSystem().heldCount(), 0u);
}

TEST_F(ClickFixture, HandlersMayHideTheirOwnMenu) {
  // Added beside the counting handler, this one switches the button's object off while its click
  // is still being handled; the count of 1 shows that the click was counted all the same.
  lower->onClick().add([this] { lower->gameObject().setActive(false); });
  feed->down(0, px(-120, 0));
  feed->up(1, px(-120, 0));
  world.tick(3);
  EXPECT_EQ(lowerClicks, 1);
  feed->down(0, px(-120, 0));
  feed->up(1, px(-120, 0));
  world.tick(3);
  EXPECT_EQ(lowerClicks, 1) << "a hidden button takes no taps";
}

}  // namespace
