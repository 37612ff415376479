// SPDX-License-Identifier: MIT
// The settings switch (knob positions, labels, colours, events; parts left out) and the
// panel (stored values, the heavy tap, consent cases, the SDK and browser buttons,
// subscriptions that end with the panel).
#include "game/ui/ui_settings_panel.hpp"

#include <gtest/gtest.h>

#include "engine/audio/audio.hpp"
#include "engine/core/event_log.hpp"
#include "engine/platform/platform_config.hpp"
#include "engine/platform/recording_browser.hpp"
#include "engine/platform/recording_haptics.hpp"
#include "engine/platform/recording_publisher_sdk.hpp"
#include "engine/platform/scoped_current.hpp"
#include "engine/storage/memory_key_value_store.hpp"
#include "engine/tween/tween_module.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_controller.hpp"
#include "game/flow/game_settings.hpp"
#include "game/flow/game_sounds.hpp"
#include "game/ui/ui_settings_checker.hpp"
#include "tests/engine/platform/platform_test_support.hpp"
#include "tests/game/ui/ui_scene_support.hpp"
#include "tests/support/test_world.hpp"

using engine::Color;
using engine::HapticPattern;
using engine::Vector2;
using game::UISettingsChecker;
using game::UISettingsPanel;
using game::test::find;
using State = UISettingsChecker::SettingsCheckerState;

namespace {

// The panel as the boot scene lays it out. The sound switch has labels and a coloured
// background; the vibration switch has neither, only its knob.
const char* kPanelScene = R"({"objects": [
  {"name": "Settings", "id": 1, "components": [
     {"type": "RectTransform"},
     {"type": "UISettingsPanel", "fields": {
        "_openButton": {"ref": 2}, "_closeButton": {"ref": 4}, "_panel": {"ref": 3},
        "_soundChecker": {"ref": 5}, "_vibrationChecker": {"ref": 9},
        "_rateUsButton": {"ref": 11}, "_privacySettingsButton": {"ref": 12},
        "_privacyPolicyButton": {"ref": 13}, "_termsOfUseButton": {"ref": 14}}}],
   "children": [
     {"name": "Open", "id": 2, "components": [{"type": "RectTransform"}, {"type": "Image"},
                                             {"type": "Button"}]},
     {"name": "Panel", "id": 3, "active": false, "components": [{"type": "RectTransform"}],
      "children": [
        {"name": "Close", "id": 4, "components": [{"type": "RectTransform"}, {"type": "Image"},
                                                 {"type": "Button"}]},
        {"name": "Sound", "id": 5, "components": [
           {"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
           {"type": "UISettingsChecker", "fields": {
              "_checkButton": {"ref": 5}, "_handle": {"ref": 6}, "_horizontalAnchorOffset": 60,
              "_textOn": {"ref": 7}, "_textOff": {"ref": 8},
              "_colorOn": "#22cc55", "_colorOff": "#888888"}}],
         "children": [
           {"name": "Knob", "id": 6, "components": [
              {"type": "RectTransform", "fields": {"anchoredPosition": [0, 7]}},
              {"type": "Image"}]},
           {"name": "On", "id": 7, "components": [{"type": "RectTransform"},
                                                 {"type": "Text", "fields": {"text": "ON"}}]},
           {"name": "Off", "id": 8, "components": [{"type": "RectTransform"},
                                                  {"type": "Text", "fields": {"text": "OFF"}}]}]},
        {"name": "Vibration", "id": 9, "components": [
           {"type": "RectTransform"}, {"type": "Button"},
           {"type": "UISettingsChecker", "fields": {
              "_checkButton": {"ref": 9}, "_handle": {"ref": 10}, "_horizontalAnchorOffset": 40}}],
         "children": [
           {"name": "Knob", "id": 10, "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
        {"name": "RateUs", "id": 11, "components": [{"type": "RectTransform"}, {"type": "Button"}]},
        {"name": "Privacy", "id": 12, "components": [{"type": "RectTransform"}, {"type": "Button"}]},
        {"name": "Policy", "id": 13, "components": [{"type": "RectTransform"}, {"type": "Button"}]},
        {"name": "Terms", "id": 14, "components": [{"type": "RectTransform"}, {"type": "Button"}]}
      ]}]}
]})";

// These repeat the scene's _colorOn and _colorOff strings, and the tests compare the results for
// equality, so change both places together.
const Color kOn = *engine::parseHexColor("#22cc55");
const Color kOff = *engine::parseHexColor("#888888");

// Members are destroyed in reverse order of declaration. The recorders therefore come before the
// ScopedCurrent members that refer to them, and the store comes before the world and the settings
// that work on it.
struct SettingsPanelTest : ::testing::Test {
  engine::MemoryKeyValueStore store;
  engine::test::TestWorld world;
  engine::RecordingHaptics haptics;
  engine::RecordingBrowser browser;
  engine::RecordingPublisherSdk sdk;
  engine::ScopedCurrent<engine::Haptics> haptics_{haptics};
  engine::ScopedCurrent<engine::Browser> browser_{browser};
  engine::ScopedCurrent<engine::PublisherSdk> sdk_{sdk};
  std::unique_ptr<game::GameSettings> settings;
  engine::GameObject* root = nullptr;
  UISettingsPanel* panel = nullptr;

  // The store becomes current before the settings are built, since they take their values from it.
  // The panel receives those settings before the first tick, and the tween module is already there
  // for the knob animations.
  void SetUp() override {
    engine::KeyValueStore::setCurrent(&store);
    world.engine().addModule<engine::TweenModule>();
    settings = std::make_unique<game::GameSettings>(false, false, std::vector<int>{});
    root = game::test::loadScene(kPanelScene);
    panel = root->getComponent<UISettingsPanel>();
    // A fatal failure here keeps the test body from running, so the tests can use the panel
    // without checking it again.
    ASSERT_NE(panel, nullptr);
    panel->setGameSettings(settings.get());
    world.tick();
  }
  void TearDown() override {
    // The store is a member of this fixture and dies with it, so the global pointer is cleared
    // first.
    engine::KeyValueStore::setCurrent(nullptr);
    engine::Audio::current().setMuted(false);  // the stand-in audio outlives the test
  }

  // Looks the path up under whatever root points to at the time, so a test that loads a second
  // panel only has to reassign root. The path must exist, because the helpers below dereference
  // the result.
  engine::GameObject* obj(const char* path) { return find(root, path); }
  engine::Button& button(const char* path) { return *obj(path)->getComponent<engine::Button>(); }
  UISettingsChecker& checker(const char* path) {
    return *obj(path)->getComponent<UISettingsChecker>();
  }
  // Expects a child called "Knob" directly under the switch and returns its anchored position,
  // which the tests compare with the switch's horizontal offset.
  Vector2 knob(const char* path) {
    return obj(path)
        ->transform()
        .find("Knob")
        ->gameObject()
        .getComponent<engine::RectTransform>()
        ->anchoredPosition();
  }
  bool active(const char* path) { return obj(path)->activeSelf(); }
  // Goes through the button's click event and not a method of the panel, so each use also relies
  // on the panel's subscription.
  void open() { button("Open").click(); }
};

TEST_F(SettingsPanelTest, OpeningBringsTheSwitchesToTheStoredValuesAtOnce) {
  store.setInt("soundOn", 0);
  store.setInt("vibrationOn", 1);
  // The stored values are set first because the settings read them when built. The assignment
  // destroys the previous settings, so the panel gets the new pointer before anything else uses
  // it.
  settings = std::make_unique<game::GameSettings>(false, false, std::vector<int>{});
  panel->setGameSettings(settings.get());
  open();
  EXPECT_TRUE(panel->isPanelOpen());
  EXPECT_EQ(checker("Panel/Sound").CheckerState(), State::Off);
  EXPECT_EQ(checker("Panel/Vibration").CheckerState(), State::On);
  // No animation: the knobs are on their ends, keeping their y, the same frame.
  EXPECT_EQ(knob("Panel/Sound"), Vector2(-60, 7));
  // The ends are plus and minus _horizontalAnchorOffset: 60 with sound off gives -60, and 40 with
  // vibration on gives 40. The 7 above is the y that the scene gives the sound knob.
  EXPECT_EQ(knob("Panel/Vibration"), Vector2(40, 0));
  EXPECT_FALSE(active("Panel/Sound/On"));
  EXPECT_TRUE(active("Panel/Sound/Off"));
  EXPECT_EQ(obj("Panel/Sound")->getComponent<engine::Image>()->color(), kOff);
  EXPECT_EQ(obj("Panel/Sound/Knob")->getComponent<engine::Image>()->color(), kOff);
  // Vibration is on, and writing it back through the switch's event taps once.
  EXPECT_EQ(haptics.played(), std::vector<HapticPattern>{HapticPattern::HeavyImpact});
  // Opening sends the values back through the switches' events, so the store is checked to still
  // hold what was read.
  EXPECT_EQ(store.getInt("soundOn"), 0);
  EXPECT_EQ(store.getInt("vibrationOn"), 1);
}

// The counterpart of the case above: the value written back on opening is off, and only switching
// on taps.
TEST_F(SettingsPanelTest, OpeningWithVibrationOffGivesNoTap) {
  settings->setVibration(false);
  open();
  EXPECT_TRUE(haptics.played().empty());
}

TEST_F(SettingsPanelTest, AClickAnimatesTheKnobAndSavesAtOnce) {
  open();  // both on
  // Opening with vibration on has already tapped once. Clearing that lets the check further down
  // show that the sound switch does not tap.
  haptics.clear();
  UISettingsChecker& sound = checker("Panel/Sound");
  std::vector<State> events;
  sound.StateChangedEvent().add([&](State s) { events.push_back(s); });
  button("Panel/Sound").click();
  // Saved before the animation has even begun.
  EXPECT_EQ(store.getInt("soundOn"), 0);
  // The state and the event change with the click itself; the knob, the label and the colours are
  // looked at only once the world has run.
  EXPECT_EQ(sound.CheckerState(), State::Off);
  EXPECT_EQ(events, std::vector<State>{State::Off});
  EXPECT_FALSE(active("Panel/Sound/On"));
  EXPECT_FALSE(active("Panel/Sound/Off"));  // the label waits for the knob

  // No curve is assumed, so the knob only has to lie strictly between its two ends. The further
  // 0.2 seconds bring the total to 0.325, past the end of the animation.
  world.run(0.125);  // half-way
  Vector2 mid = knob("Panel/Sound");
  EXPECT_LT(mid.x, 60.0f);
  EXPECT_GT(mid.x, -60.0f);
  EXPECT_FLOAT_EQ(mid.y, 7.0f);
  world.run(0.2);
  EXPECT_EQ(knob("Panel/Sound"), Vector2(-60, 7));
  EXPECT_TRUE(active("Panel/Sound/Off"));
  EXPECT_FALSE(active("Panel/Sound/On"));
  EXPECT_EQ(obj("Panel/Sound")->getComponent<engine::Image>()->color(), kOff);
  EXPECT_TRUE(haptics.played().empty());

  // And back on.
  button("Panel/Sound").click();
  // A little longer than one full knob movement, so the end position and the label can be checked.
  world.run(0.3);
  EXPECT_EQ(store.getInt("soundOn"), 1);
  EXPECT_EQ(knob("Panel/Sound"), Vector2(60, 7));
  EXPECT_TRUE(active("Panel/Sound/On"));
  EXPECT_EQ(obj("Panel/Sound/Knob")->getComponent<engine::Image>()->color(), kOn);
}

TEST_F(SettingsPanelTest, TheSoundSwitchSilencesEverySoundAtOnceAndBringsThemBack) {
  engine::test::EventCapture played("sound");
  open();
  game::game_sounds::play(game::game_sounds::Pickup);
  button("Panel/Sound").click();
  EXPECT_TRUE(engine::Audio::current().muted()) << "at the click, not after the animation";
  game::game_sounds::play(game::game_sounds::Pickup);
  game::game_sounds::play(game::game_sounds::Hit);
  // Only the first pickup was recorded; the two plays made while muted left no line. The next
  // audible hit is therefore the second line, at index 1.
  EXPECT_EQ(played.lines().size(), 1u);

  button("Panel/Sound").click();
  EXPECT_FALSE(engine::Audio::current().muted());
  game::game_sounds::play(game::game_sounds::Hit);
  ASSERT_EQ(played.lines().size(), 2u);
  EXPECT_EQ(played.lines()[1], (engine::Json{{"name", "hit"}}));
}

TEST_F(SettingsPanelTest, VibrationTapsOnlyWhenSwitchedOn) {
  // Starting from off means that opening does not tap, so the single tap recorded below belongs to
  // the click.
  settings->setVibration(false);
  open();
  button("Panel/Vibration").click();  // off → on
  EXPECT_EQ(store.getInt("vibrationOn"), 1);
  EXPECT_EQ(haptics.played(), std::vector<HapticPattern>{HapticPattern::HeavyImpact});
  world.run(0.3);
  // Forgets the tap from switching on, so that switching off is judged on its own.
  haptics.clear();
  button("Panel/Vibration").click();  // on → off
  EXPECT_EQ(store.getInt("vibrationOn"), 0);
  EXPECT_TRUE(haptics.played().empty());
}

TEST_F(SettingsPanelTest, ASwitchWithoutLabelsOrBackgroundStillMovesItsKnob) {
  open();
  UISettingsChecker& vibration = checker("Panel/Vibration");
  EXPECT_FALSE(vibration.UseTexts());
  EXPECT_FALSE(vibration.UseColors());
  // Taken before the click, because this switch has no colours of its own in the scene and must
  // leave the knob's image as it was.
  Color knobColor = obj("Panel/Vibration/Knob")->getComponent<engine::Image>()->color();
  button("Panel/Vibration").click();
  world.run(0.3);
  // The knob goes from 40 to -40, the same mirrored offset as on the labelled switch, although
  // there are no labels or background to update.
  EXPECT_EQ(knob("Panel/Vibration"), Vector2(-40, 0));
  EXPECT_EQ(obj("Panel/Vibration/Knob")->getComponent<engine::Image>()->color(), knobColor);
  // The labelled switch keeps both.
  EXPECT_TRUE(checker("Panel/Sound").UseTexts());
  EXPECT_TRUE(checker("Panel/Sound").UseColors());
}

TEST_F(SettingsPanelTest, TheEventIsRaisedEvenWhenTheStateStaysTheSame) {
  open();
  UISettingsChecker& sound = checker("Panel/Sound");
  int raised = 0;
  sound.StateChangedEvent().add([&](State) { ++raised; });
  // The switch is already on, so neither call changes its state. Both still raise the event,
  // whichever value the second argument has, and listeners must cope with repeated values.
  sound.changeState(true, true);
  sound.changeState(true, false);
  EXPECT_EQ(raised, 2);
  EXPECT_TRUE(sound.stateAsBool());
}

// Of the values tried, only 1 and 2 show the privacy button; the others, including -1, show the
// policy and terms buttons instead. The two groups are never visible together.
TEST_F(SettingsPanelTest, ConsentDecidesBetweenThePrivacyDialogAndTheDocuments) {
  struct Case {
    int status;
    bool dialog;
  } cases[] = {{0, false}, {1, true}, {2, true}, {3, false}, {4, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    sdk.setConsentStatus(c.status);
    // The panel is closed and reopened for each status so that the choice is made afresh on
    // opening. In the first round it has not been opened yet, so closing must also work on a
    // closed panel.
    button("Panel/Close").click();
    open();
    EXPECT_EQ(active("Panel/Privacy"), c.dialog);
    EXPECT_EQ(active("Panel/Policy"), !c.dialog);
    EXPECT_EQ(active("Panel/Terms"), !c.dialog);
  }
}

TEST_F(SettingsPanelTest, ButtonsReachTheSdkAndTheBrowser) {
  sdk.setConsentStatus(1);
  open();
  // Drops whatever was recorded up to this point, so the list below holds just the calls made by
  // the two clicks, in order.
  sdk.clear();
  button("Panel/RateUs").click();
  button("Panel/Privacy").click();
  EXPECT_EQ(sdk.callNames(), (std::vector<std::string>{"rateUsButton", "privacySettings"}));
  // Status 0 swaps the privacy button for the two document buttons, and reopening the panel makes
  // the change take effect before they are clicked.
  sdk.setConsentStatus(0);
  button("Panel/Close").click();
  open();
  button("Panel/Policy").click();
  button("Panel/Terms").click();
  // The expected addresses come from the current platform configuration, so this checks which
  // button opens which document and in what order.
  EXPECT_EQ(browser.opened(),
            (std::vector<std::string>{engine::PlatformConfig::current().privacyPolicyUrl,
                                      engine::PlatformConfig::current().termsOfUseUrl}));
}

TEST_F(SettingsPanelTest, ThePanelOutlivesTheControllersSettings) {
  // A panel that starts while the game controller runs uses the controller's settings...
  store.setInt("soundOn", 1);
  // The controller exists before the panel is loaded and first ticked, and setGameSettings() is
  // not called on this panel, so it has to find the controller's settings itself.
  engine::GameObject* controllerObject = world.create("GameController");
  controllerObject->addComponent<game::GameController>();
  // Repointing root and panel makes open(), button() and checker() act on this second panel
  // instead of the one from SetUp().
  root = game::test::loadScene(kPanelScene);
  panel = root->getComponent<UISettingsPanel>();
  world.tick();
  open();
  button("Panel/Sound").click();
  EXPECT_EQ(store.getInt("soundOn"), 0);
  // Leaves the store at 1 with the switch on. The click after the controller is gone turns the
  // switch off, so a write that still got through would show up as 0.
  button("Panel/Sound").click();
  EXPECT_EQ(store.getInt("soundOn"), 1);
  // ...and, once the controller has gone with them, switches without writing anywhere.
  engine::destroyImmediate(controllerObject);
  button("Panel/Sound").click();
  world.run(0.3);
  EXPECT_EQ(store.getInt("soundOn"), 1);
  // The switch itself still works without settings: its state turns to off although nothing is
  // saved.
  EXPECT_EQ(checker("Panel/Sound").CheckerState(), State::Off);
}

TEST_F(SettingsPanelTest, CloseResetAndHideEndThePanelAndItsSubscriptions) {
  open();
  button("Panel/Close").click();
  EXPECT_FALSE(panel->isPanelOpen());
  open();
  // reset() closes an open panel without a click and leaves the open button active, ready for use.
  panel->reset();
  EXPECT_FALSE(panel->isPanelOpen());
  EXPECT_TRUE(active("Open"));

  // hide() deactivates the whole root object, not just the inner panel that the close button
  // hides.
  panel->hide();
  EXPECT_FALSE(root->activeSelf());
  // Disabled: the open button's event no longer reaches the panel.
  button("Open").onClick().raise();
  EXPECT_FALSE(panel->isPanelOpen());
  // Showing the root again restores the subscription, so an ordinary click opens the panel as
  // before.
  panel->show();
  button("Open").click();
  EXPECT_TRUE(panel->isPanelOpen());
}

}  // namespace
