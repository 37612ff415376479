// SPDX-License-Identifier: MIT
#include "engine/platform/platform_module.hpp"

#include "engine/platform/publisher_sdk.hpp"

namespace engine {

void PlatformModule::update(float /*deltaTime*/, float /*unscaledDeltaTime*/) {
  // The SDKs read Time::unscaledTime() themselves; slow motion must not slow adverts.
  PublisherSdk::current().update();
}

}  // namespace engine
