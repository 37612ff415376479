// SPDX-License-Identifier: MIT
#include "engine/platform/desktop_platform.hpp"

namespace engine {

// Builds the desktop services from the options, then makes them current. Members are destroyed in
// reverse order, so the guards put the earlier services back while the ones built here still
// exist.
DesktopPlatform::DesktopPlatform(const DesktopPlatformOptions& options)
    : _publisher(options.sdk),
      _analytics(DesktopAnalyticsSdk::defaultPath(options.dataDir)),
      _haptics(!options.headless),
      _browser(options.headless),
      _appInfo(options.config.version.empty() ? buildVersion() : options.config.version),
      _currentPublisher(_publisher),
      _currentAnalytics(_analytics),
      _currentHaptics(_haptics),
      _currentBrowser(_browser),
      _currentAppInfo(_appInfo),
      _configRestore{PlatformConfig::current()} {
  // _configRestore has already copied the earlier configuration, so this call must stay after it.
  PlatformConfig::setCurrent(options.config);
}

}  // namespace engine
