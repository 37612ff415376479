// SPDX-License-Identifier: MIT
// What a walker controller asks of whatever drives it (a player's pointer, a keyboard, an
// AI): two movement inputs and a jump key, read once per physics step.
#pragma once

#include "engine/core/component.hpp"
#include "engine/data/component_macro.hpp"

namespace engine {

// Registered (abstract, no fields) so that the game's sources can name it as their base.
class WalkerInputSource : public Component {
  HR_COMPONENT(WalkerInputSource)

 public:
  // Along the walker's right axis; the controller does not clamp or normalise it.
  virtual float GetHorizontalMovementInput() = 0;
  // Along the walker's forward axis.
  virtual float GetVerticalMovementInput() = 0;
  virtual bool IsJumpKeyPressed() = 0;
};

}  // namespace engine
