// SPDX-License-Identifier: MIT
// A trigger volume where the track has an open edge: the character that falls into it
// fails the level.
#pragma once

#include "engine/core/component.hpp"
#include "engine/data/component_macro.hpp"

namespace engine {
class Collider;
}

namespace game {

class RestartTriggerZone : public engine::Component {
  HR_COMPONENT(RestartTriggerZone)

 protected:
  void onTriggerEnter(engine::Collider& other) override;

 private:
  bool _fallFlatAnimation = false;
};

}  // namespace game
