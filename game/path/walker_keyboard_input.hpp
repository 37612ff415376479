// SPDX-License-Identifier: MIT
// A keyboard input source for walkers that are not the steered runner (test rigs, props):
// arrow keys or WASD on two named axes, and a jump key.
#pragma once

#include <string>

#include "engine/input/key_code.hpp"
#include "game/path/walker_character_input.hpp"

namespace game {

class WalkerKeyboardInput : public WalkerCharacterInput {
  HR_COMPONENT(WalkerKeyboardInput)

 public:
  // Seconds to sweep a smoothed axis from 0 to full (and back) are 1 / this.
  static constexpr float kAxisSensitivity = 3.0f;

  float GetHorizontalMovementInput() override;
  float GetVerticalMovementInput() override;
  bool IsJumpKeyPressed() override;

  // -1, 0 or 1 from the keys of "Horizontal" (Left/A, Right/D) or "Vertical" (Down/S,
  // Up/W); 0 for any other name.
  static float rawAxis(const std::string& axis);
  static bool isKnownAxis(const std::string& axis);

  void setUseRawInput(bool value) { _useRawInput = value; }
  void setJumpKey(engine::KeyCode key) { _jumpKey = key; }
  void setAxes(std::string horizontal, std::string vertical);

 protected:
  void virtualAwake() override;
  void update() override;

 private:
  float axisValue(const std::string& axis, float smoothed) const;

  bool _useRawInput = true;
  engine::KeyCode _jumpKey = engine::KeyCode::Space;
  std::string _verticalInputAxis = "Vertical";
  std::string _horizontalInputAxis = "Horizontal";

  float _smoothedHorizontal = 0.0f;
  float _smoothedVertical = 0.0f;
};

// Key names for key-code fields in scene files ("Space", "R", "Left"...).
void registerKeyCodeEnum();

}  // namespace game
