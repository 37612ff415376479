// SPDX-License-Identifier: MIT
// The ends of a balance beam: the character entering switches its balance steering on (at
// the start) or off (at the end).
#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/data/component_macro.hpp"

namespace engine {
class Collider;
}

namespace game {

class BalanceZoneTrigger : public engine::Component {
  HR_COMPONENT(BalanceZoneTrigger)

 protected:
  void onTriggerEnter(engine::Collider& other) override;

 private:
  bool _activateBalance = false;
  uint32_t _triggerLayerMask = 0;
};

}  // namespace game
