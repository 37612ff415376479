// SPDX-License-Identifier: MIT
#include "engine/platform/app_info.hpp"

#ifndef HR_APP_VERSION
#error "HR_APP_VERSION must be defined by the build (engine/platform/CMakeLists.txt)"
#endif

namespace engine {

// Generated at build time (cmake/build_id.cmake).
const char* buildCommitText();

namespace {
// Supplies the build's version and id as strings made once, and the object that answers for the
// application's version: the override in this pointer, or a fixed one holding buildVersion() while
// the pointer is null.
AppInfo* g_current = nullptr;
}

const std::string& buildVersion() {
  static const std::string version = HR_APP_VERSION;
  return version;
}

const std::string& buildId() {
  // Joined on the first call and kept, so later calls return the same string.
  static const std::string id = buildVersion() + "+" + buildCommitText();
  return id;
}

AppInfo& AppInfo::current() {
  static FixedAppInfo fallback(buildVersion());
  return g_current ? *g_current : fallback;
}

AppInfo* AppInfo::currentOverride() { return g_current; }

void AppInfo::setCurrent(AppInfo* info) { g_current = info; }

}  // namespace engine
