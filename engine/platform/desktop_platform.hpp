// SPDX-License-Identifier: MIT
// The desktop set of platform services, made current together for the life of the program.
#pragma once

#include <string>

#include "engine/platform/app_info.hpp"
#include "engine/platform/desktop_analytics_sdk.hpp"
#include "engine/platform/desktop_browser.hpp"
#include "engine/platform/desktop_haptics.hpp"
#include "engine/platform/desktop_publisher_sdk.hpp"
#include "engine/platform/platform_config.hpp"
#include "engine/platform/scoped_current.hpp"
#include "engine/platform/sdk_config.hpp"

namespace engine {

struct DesktopPlatformOptions {
  std::string dataDir;    // analytics.jsonl goes here
  bool headless = false;  // no haptic device, no browser window
  SdkConfig sdk;
  PlatformConfig config;
};

// Makes each service current when built and puts the previous ones back when destroyed.
// Build it before the Engine and add a PlatformModule to the engine; the adverts then
// play through a HeadlessAdvertPresenter until an on-screen presenter is given to
// publisher().setPresenter(...).
class DesktopPlatform {
 public:
  explicit DesktopPlatform(const DesktopPlatformOptions& options);
  DesktopPlatform(const DesktopPlatform&) = delete;
  DesktopPlatform& operator=(const DesktopPlatform&) = delete;

  DesktopPublisherSdk& publisher() { return _publisher; }
  DesktopAnalyticsSdk& analytics() { return _analytics; }
  DesktopHaptics& haptics() { return _haptics; }
  DesktopBrowser& browser() { return _browser; }
  AppInfo& appInfo() { return _appInfo; }

 private:
  DesktopPublisherSdk _publisher;
  DesktopAnalyticsSdk _analytics;
  DesktopHaptics _haptics;
  DesktopBrowser _browser;
  FixedAppInfo _appInfo;
  ScopedCurrent<PublisherSdk> _currentPublisher;
  ScopedCurrent<AnalyticsSdk> _currentAnalytics;
  ScopedCurrent<Haptics> _currentHaptics;
  ScopedCurrent<Browser> _currentBrowser;
  ScopedCurrent<AppInfo> _currentAppInfo;
  struct ConfigRestore {
    PlatformConfig previous;
    ~ConfigRestore() { PlatformConfig::setCurrent(previous); }
  } _configRestore;
};

}  // namespace engine
