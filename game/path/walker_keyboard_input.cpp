// SPDX-License-Identifier: MIT
// Keyboard axes and jump for walkers.
#include "game/path/walker_keyboard_input.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/input/input.hpp"
#include "engine/math/math.hpp"

namespace game {

using engine::Input;
using engine::KeyCode;

// Reads two named key axes and a jump key as walker input. update() eases a smoothed value for
// each axis towards its raw key state, and the movement getters go through axisValue(), which
// picks raw or smoothed and gives zero while inactive. Axis names are checked at awake, and the
// key-code enum is registered by a separate function.
void WalkerKeyboardInput::reflect(engine::TypeBuilder<WalkerKeyboardInput>& t) {
  t.base<WalkerCharacterInput>()
      .field("_useRawInput", &WalkerKeyboardInput::_useRawInput)
      .field("_jumpKey", &WalkerKeyboardInput::_jumpKey)
      .field("_verticalInputAxis", &WalkerKeyboardInput::_verticalInputAxis)
      .field("_horizontalInputAxis", &WalkerKeyboardInput::_horizontalInputAxis);
}

void registerKeyCodeEnum() {
  // A type that is already registered is left alone, so calling this more than once adds nothing.
  if (engine::TypeRegistry::findEnum(typeid(KeyCode))) return;
  engine::EnumInfo info;
  info.name = "KeyCode";
  for (int k = 0; k < engine::kKeyCodeCount; ++k) {
    const auto key = static_cast<KeyCode>(k);
    info.values.emplace_back(std::string(engine::keyCodeName(key)), k);
  }
  engine::TypeRegistry::addEnum(typeid(KeyCode), std::move(info));
}

bool WalkerKeyboardInput::isKnownAxis(const std::string& axis) {
  return axis == "Horizontal" || axis == "Vertical";
}

float WalkerKeyboardInput::rawAxis(const std::string& axis) {
  auto pair = [](KeyCode a, KeyCode b, KeyCode negativeA, KeyCode negativeB) {
    // Opposite keys cancel to 0, while two keys for the same direction still count once.
    float v = 0.0f;
    if (Input::getKey(a) || Input::getKey(b)) v += 1.0f;
    if (Input::getKey(negativeA) || Input::getKey(negativeB)) v -= 1.0f;
    return v;
  };
  if (axis == "Horizontal") return pair(KeyCode::Right, KeyCode::D, KeyCode::Left, KeyCode::A);
  if (axis == "Vertical") return pair(KeyCode::Up, KeyCode::W, KeyCode::Down, KeyCode::S);
  return 0.0f;
}

void WalkerKeyboardInput::setAxes(std::string horizontal, std::string vertical) {
  _horizontalInputAxis = std::move(horizontal);
  _verticalInputAxis = std::move(vertical);
}

void WalkerKeyboardInput::virtualAwake() {
  for (const std::string* axis : {&_horizontalInputAxis, &_verticalInputAxis}) {
    // An unknown name is only reported; its axis then reads 0 through rawAxis(). Names passed to
    // setAxes() after awake are not checked.
    if (!isKnownAxis(*axis)) {
      engine::Log::error("WalkerKeyboardInput on {0}: unknown input axis \"{1}\"",
                         gameObject().name(), *axis);
    }
  }
}

void WalkerKeyboardInput::update() {
  // Smoothed axes ease towards the keys in game time, and snap back
  // through zero when the direction reverses so that turning round is not sluggish.
  const float step = kAxisSensitivity * engine::Time::deltaTime();
  auto ease = [step](float current, float raw) {
    // With a current value of 0.8, a raw value of -1 and a frame of 0.02 s, the step is 0.06: the
    // value drops to 0 and ends at -0.06, where easing from 0.8 would still give 0.74.
    if (raw != 0.0f && current != 0.0f && (raw > 0.0f) != (current > 0.0f)) current = 0.0f;
    return engine::moveTowards(current, raw, step);
  };
  // _isActive is not tested here, so the smoothed values go on tracking the keys while the source
  // is switched off.
  _smoothedHorizontal = ease(_smoothedHorizontal, rawAxis(_horizontalInputAxis));
  _smoothedVertical = ease(_smoothedVertical, rawAxis(_verticalInputAxis));
}

float WalkerKeyboardInput::axisValue(const std::string& axis, float smoothed) const {
  if (!_isActive) return 0.0f;
  return _useRawInput ? rawAxis(axis) : smoothed;
}

float WalkerKeyboardInput::GetHorizontalMovementInput() {
  return axisValue(_horizontalInputAxis, _smoothedHorizontal);
}

float WalkerKeyboardInput::GetVerticalMovementInput() {
  return axisValue(_verticalInputAxis, _smoothedVertical);
}

bool WalkerKeyboardInput::IsJumpKeyPressed() { return _isActive && Input::getKey(_jumpKey); }

}  // namespace game
