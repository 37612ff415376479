// SPDX-License-Identifier: MIT
// The base of the game's input sources for the walker controller: an on/off switch that
// the character throws when the run starts and stops.
#pragma once

#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"
#include "engine/movement/walker_input_source.hpp"

namespace engine {
class WalkerController;
}  // namespace engine

namespace game {

class WalkerCharacterInput : public engine::WalkerInputSource {
  HR_COMPONENT(WalkerCharacterInput)

 public:
  bool IsActive() const { return _isActive; }
  virtual void activate(bool state) { _isActive = state; }

  bool activateAtStart() const { return _activateAtStart; }
  void setActivateAtStart(bool value) { _activateAtStart = value; }

 protected:
  void awake() final { virtualAwake(); }
  void start() final;
  virtual void virtualAwake() {}
  virtual void virtualStart() {}

  // A world direction as the walker reads its inputs: x along its right axis, y along its
  // forward axis. The sources steer by world directions (towards the guide point, towards a
  // target) while the walker reads them along its own axes, which are turned as the designer
  // placed the character; without a walker on this object or above, world x and z.
  engine::Vector2 inMovementAxes(const engine::Vector3& world);

  // Sources give input only while this is on.
  bool _isActive = false;

 private:
  bool _activateAtStart = false;
  engine::Ref<engine::WalkerController> _walker;
};

}  // namespace game
