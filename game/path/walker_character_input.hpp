// SPDX-License-Identifier: MIT
// The base of the game's input sources for the walker controller: an on/off switch that
// the character throws when the run starts and stops.
#pragma once

#include "engine/data/component_macro.hpp"
#include "engine/movement/walker_input_source.hpp"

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

  // Sources give input only while this is on.
  bool _isActive = false;

 private:
  bool _activateAtStart = false;
};

}  // namespace game
