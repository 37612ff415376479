// SPDX-License-Identifier: MIT
// Advances the platform services once a frame: the current publisher SDK's adverts.
#pragma once

#include "engine/core/engine.hpp"

namespace engine {

// Runs in the modules' update step, after the behaviours and routines of the frame, so an
// advert that ends this frame calls back before the next frame's update. Ticks whatever
// PublisherSdk::current() is at the time, so it never holds a pointer that could dangle.
class PlatformModule final : public EngineModule {
 public:
  void update(float deltaTime, float unscaledDeltaTime) override;
};

}  // namespace engine
