// SPDX-License-Identifier: MIT
// The settings panel's footer: the application's version, in the scene's format.
#include "game/ui/ui_version_text.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/platform/app_info.hpp"
#include "engine/ui/text.hpp"
#include "tests/game/ui/ui_scene_support.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

namespace {

// Loads a one-object footer scene while a fixed version, 2.4.1, takes the place of the platform's,
// and compares the text the component leaves behind. The fixed info must be installed before the
// scene loads, and it is withdrawn in TearDown because it dies with the fixture.
struct VersionTextTest : ::testing::Test {
  engine::test::TestWorld world;
  engine::FixedAppInfo info{"2.4.1"};
  void SetUp() override { engine::AppInfo::setCurrent(&info); }
  void TearDown() override { engine::AppInfo::setCurrent(nullptr); }

  // The argument is a complete JSON object, pasted in as the component's fields; "{}" leaves the
  // format at its default.
  std::string shownText(const std::string& fields) {
    engine::GameObject* root = game::test::loadScene(
        R"({"objects": [{"name": "Footer", "components": [{"type": "RectTransform"},
            {"type": "Text", "fields": {"text": "Hoop Runner"}},
            {"type": "UIVersionText", "fields": )" +
        fields + "}]}]}");
    return root->getComponent<engine::Text>()->text();
  }
};

TEST_F(VersionTextTest, ShowsThePlatformsVersionInTheScenesFormat) {
  struct Case {
    const char* fields;
    const char* text;
  };
  // A format without {0} is valid and simply omits the version, though the build id still follows
  // it.
  const Case cases[] = {
      {"{}", "v2.4.1"},
      {R"({"_format": "Version {0}"})", "Version 2.4.1"},
      {R"({"_format": "build"})", "build"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shownText(c.fields), std::string(c.text) + " (" + engine::buildId() + ")")
        << c.fields;
  }
}

TEST_F(VersionTextTest, ABrokenFormatStillShowsTheVersionAndSaysWhy) {
  engine::test::LogCapture log;
  // {1} has no matching value, so the default format is used instead.
  EXPECT_EQ(shownText(R"({"_format": "v{1}"})"), "v2.4.1 (" + engine::buildId() + ")");
  // One message, naming both the object and the format at fault.
  ASSERT_EQ(log.problems().size(), 1u);
  EXPECT_NE(log.problems()[0].find("Footer"), std::string::npos) << log.problems()[0];
  EXPECT_NE(log.problems()[0].find("v{1}"), std::string::npos) << log.problems()[0];
}

}  // namespace
