// SPDX-License-Identifier: MIT
// The desktop set of services as the program builds it: current while it lives, the
// previous ones back afterwards, analytics in the data directory.
#include "engine/platform/desktop_platform.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/platform_module.hpp"
#include "engine/platform/recording_haptics.hpp"
#include "tests/engine/platform/platform_test_support.hpp"
#include "tests/support/test_world.hpp"

namespace engine {
namespace {

// Builds the whole desktop platform inside an inner scope, checks that each service's current()
// leads to it, and then plays a short session through those globals. After the scope it checks
// that the services are back to what they were before. The platform is declared after the world,
// so it is destroyed first.
TEST(DesktopPlatform, IsCurrentWhileItLives) {
  test::ScratchDir dir;
  RecordingHaptics earlier;
  // Put in place beforehand, this gives the platform an override to restore; the other services
  // have none and must go back to null.
  ScopedCurrent<Haptics> useEarlier(earlier);
  {
    test::TestWorld world;
    world.engine().addModule<PlatformModule>();
    DesktopPlatformOptions options;
    options.dataDir = dir.path().string();
    options.headless = true;
    options.sdk.interstitialReadyAfter = 0.5;
    options.sdk.advertDuration = 1.0;
    options.config.privacyPolicyUrl = "https://studio.example/privacy";
    options.config.version = "9.8.7";
    DesktopPlatform platform(options);

    EXPECT_EQ(&PublisherSdk::current(), &platform.publisher());
    EXPECT_EQ(&AnalyticsSdk::current(), &platform.analytics());
    EXPECT_EQ(&Haptics::current(), &platform.haptics());
    EXPECT_EQ(&Browser::current(), &platform.browser());
    EXPECT_EQ(AppInfo::current().version(), "9.8.7");
    EXPECT_EQ(PlatformConfig::current().privacyPolicyUrl, "https://studio.example/privacy");
    EXPECT_FALSE(platform.haptics().hasDevice());
    EXPECT_TRUE(platform.browser().headless());

    // The module advances the current SDK's adverts frame by frame.
    PublisherSdk::current().setup();
    // The interstitial is ready at 0.5 s, is shown then and lasts 1 s, so the second run ends just
    // as it closes.
    world.run(0.5);
    int closed = 0;
    PublisherSdk::current().showInterstitial("LevelFailed", [&] { ++closed; });
    world.run(1.0);
    EXPECT_EQ(closed, 1);

    AnalyticsSdk::current().progression(ProgressionStatus::Start, AppInfo::current().version(),
                                        "00000");
    EXPECT_TRUE(std::filesystem::exists(dir.file("analytics.jsonl")));
    // Headless, so open() accepts the configured address but files it under notOpened().
    EXPECT_TRUE(Browser::current().open(PlatformConfig::current().privacyPolicyUrl));
    EXPECT_EQ(platform.browser().notOpened().size(), 1u);
  }
  EXPECT_EQ(PublisherSdk::currentOverride(), nullptr);
  EXPECT_EQ(AnalyticsSdk::currentOverride(), nullptr);
  EXPECT_EQ(&Haptics::current(), &earlier);
  EXPECT_EQ(Browser::currentOverride(), nullptr);
  // The configured 9.8.7 must not outlive the platform.
  EXPECT_EQ(AppInfo::current().version(), buildVersion());
  EXPECT_EQ(PlatformConfig::current().privacyPolicyUrl, PlatformConfig{}.privacyPolicyUrl);
}

}  // namespace
}  // namespace engine
