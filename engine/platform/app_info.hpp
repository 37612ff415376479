// SPDX-License-Identifier: MIT
// What the application knows about itself: its version string.
#pragma once

#include <string>
#include <utility>

namespace engine {

// The version this build was made with (the HR_APP_VERSION compile definition).
const std::string& buildVersion();
// Which build this is: the version and the commit it was built from
// ("1.0.0+4ac543e1b2c3"; ".modified" after the commit when the tree had changes, "unknown"
// outside a git checkout). A recording made by another build is refused by it.
const std::string& buildId();

class AppInfo {
 public:
  AppInfo() = default;
  virtual ~AppInfo() = default;
  AppInfo(const AppInfo&) = delete;
  AppInfo& operator=(const AppInfo&) = delete;

  virtual std::string version() const = 0;

  // The one set, or one that answers buildVersion().
  static AppInfo& current();
  static AppInfo* currentOverride();
  static void setCurrent(AppInfo* info);  // not owned; null puts the fallback back
};

// A version given once, e.g. PlatformConfig's.
class FixedAppInfo final : public AppInfo {
 public:
  explicit FixedAppInfo(std::string version) : _version(std::move(version)) {}
  std::string version() const override { return _version; }

 private:
  std::string _version;
};

}  // namespace engine
