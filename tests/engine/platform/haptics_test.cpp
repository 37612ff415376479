// SPDX-License-Identifier: MIT
// Haptic patterns: their names in the event log, lookup by name, the desktop haptics
// without a device, and the recording fake.
#include "engine/platform/haptics.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/desktop_haptics.hpp"
#include "engine/platform/recording_haptics.hpp"
#include "engine/platform/scoped_current.hpp"
#include "tests/engine/platform/platform_test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace engine {
namespace {

using test::EventCapture;

// Row i must describe kAllHapticPatterns[i]: the first two tests pair the two lists by index. A
// new pattern needs its row at the same position here.
const std::pair<HapticPattern, const char*> kNames[] = {
    {HapticPattern::Selection, "selection"},      {HapticPattern::Success, "success"},
    {HapticPattern::Warning, "warning"},          {HapticPattern::Failure, "failure"},
    {HapticPattern::LightImpact, "light impact"}, {HapticPattern::MediumImpact, "medium impact"},
    {HapticPattern::HeavyImpact, "heavy impact"}, {HapticPattern::RigidImpact, "rigid impact"},
    {HapticPattern::SoftImpact, "soft impact"},
};

TEST(Haptics, PatternNamesAreTheEventLogNames) {
  // Fatal on purpose: the loop indexes kNames by the size of kAllHapticPatterns, so a shorter
  // table would be read past its end.
  ASSERT_EQ(std::size(kNames), kAllHapticPatterns.size());
  for (size_t i = 0; i < kAllHapticPatterns.size(); ++i) {
    auto [pattern, name] = kNames[i];
    SCOPED_TRACE(name);
    EXPECT_EQ(kAllHapticPatterns[i], pattern);
    EXPECT_EQ(hapticPatternName(pattern), name);
    EXPECT_EQ(hapticPatternFromName(name), pattern);
  }
  // Lookup is exact. Another case, an underscore for the space or a doubled space each give an
  // empty optional, as the empty string does.
  for (const char* wrong :
       {"", "Selection", "light_impact", "lightImpact", "heavy  impact", "rumble"}) {
    EXPECT_FALSE(hapticPatternFromName(wrong).has_value()) << wrong;
  }
}

TEST(Haptics, EveryPlayWritesItsEventLogLine) {
  RecordingHaptics haptics;
  // The recorder is only the current haptics while this object lives, so play() below reaches it
  // through Haptics::current().
  ScopedCurrent<Haptics> use(haptics);
  EventCapture haptic("haptic");
  for (HapticPattern p : kAllHapticPatterns) Haptics::current().play(p);
  // Stops the test before lines()[i] could index a list that is too short.
  ASSERT_EQ(haptic.lines().size(), 9u);
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(haptic.lines()[i], (Json{{"pattern", kNames[i].second}}));
  }
  EXPECT_EQ(haptics.played(),
            std::vector<HapticPattern>(kAllHapticPatterns.begin(), kAllHapticPatterns.end()));
}

TEST(DesktopHaptics, WithoutADeviceOnlyRecords) {
  EventCapture haptic("haptic");
  test::LogCapture log;
  DesktopHaptics haptics(false);
  EXPECT_FALSE(haptics.hasDevice());
  haptics.play(HapticPattern::HeavyImpact);
  // The outermost braces make the vector, the next the one Json object, and the innermost its key
  // and value.
  EXPECT_EQ(haptic.lines(), (std::vector<Json>{{{"pattern", "heavy impact"}}}));
  EXPECT_TRUE(log.problems().empty());
}

TEST(DesktopHaptics, OpeningSdlHapticsOnAMachineWithoutOneDoesNotFail) {
  // CI machines have no game pad; SDL may or may not have its haptic subsystem there.
  setenv("SDL_JOYSTICK_DISABLE_UDEV", "1", 0);
  test::LogCapture log;
  EventCapture haptic("haptic");
  {
    // The inner block destroys the haptics before the final checks, so a problem logged while
    // closing SDL is caught as well.
    DesktopHaptics haptics(true);
    for (HapticPattern p : kAllHapticPatterns) haptics.play(p);
    // Whether a device opens depends on the machine, so the "recorded only" message is required
    // only when there is none. The nine event lines are required in both cases.
    if (!haptics.hasDevice()) {
      EXPECT_TRUE(log.contains("recorded only"));
    }
  }
  EXPECT_EQ(haptic.lines().size(), 9u);
  EXPECT_TRUE(log.problems().empty());
}

// Order is checked within light, medium and heavy, and between soft and rigid, but not across the
// two groups. Each pattern must also be felt: strength above 0 and at most 1, for a time above
// zero.
TEST(DesktopHaptics, HeavierImpactsRumbleHarder) {
  auto strength = [](HapticPattern p) { return hapticRumble(p).strength; };
  EXPECT_LT(strength(HapticPattern::LightImpact), strength(HapticPattern::MediumImpact));
  EXPECT_LT(strength(HapticPattern::MediumImpact), strength(HapticPattern::HeavyImpact));
  EXPECT_LT(strength(HapticPattern::SoftImpact), strength(HapticPattern::RigidImpact));
  for (HapticPattern p : kAllHapticPatterns) {
    HapticRumble r = hapticRumble(p);
    EXPECT_GT(r.strength, 0.0f) << hapticPatternName(p);
    EXPECT_LE(r.strength, 1.0f) << hapticPatternName(p);
    EXPECT_GT(r.milliseconds, 0) << hapticPatternName(p);
  }
}

}  // namespace
}  // namespace engine
