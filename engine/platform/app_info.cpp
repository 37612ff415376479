// SPDX-License-Identifier: MIT
#include "engine/platform/app_info.hpp"

#ifndef HR_APP_VERSION
#error "HR_APP_VERSION must be defined by the build (engine/platform/CMakeLists.txt)"
#endif

namespace engine {

namespace {
AppInfo* g_current = nullptr;
}

const std::string& buildVersion() {
  static const std::string version = HR_APP_VERSION;
  return version;
}

AppInfo& AppInfo::current() {
  static FixedAppInfo fallback(buildVersion());
  return g_current ? *g_current : fallback;
}

AppInfo* AppInfo::currentOverride() { return g_current; }

void AppInfo::setCurrent(AppInfo* info) { g_current = info; }

}  // namespace engine
