// SPDX-License-Identifier: MIT
// Turns its object about the vertical towards the way a walker is moving, at a limited
// rate; it ignores speeds below a threshold so that a standing character keeps its
// heading. Switch it with setEnabled.
#pragma once

#include "engine/core/component.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"

namespace engine {

class WalkerController;

class TurnTowardVelocity final : public Component {
  HR_COMPONENT(TurnTowardVelocity)

 public:
  // The walker whose velocity is followed: the first one on this object or above it,
  // unless set.
  WalkerController* controller() const { return _controller.get(); }
  void setController(WalkerController* controller) { _controller = controller; }
  // Largest turn, degrees per second.
  float turnSpeed() const { return _turnSpeed; }
  void setTurnSpeed(float degreesPerSecond) { _turnSpeed = std::max(0.0f, degreesPerSecond); }
  // Horizontal speeds below this (m/s) leave the heading as it is.
  float velocityThreshold() const { return _velocityThreshold; }
  void setVelocityThreshold(float value) { _velocityThreshold = std::max(0.0f, value); }

 protected:
  void awake() override;
  void lateUpdate() override;

 private:
  Ref<WalkerController> _controller;
  float _turnSpeed = 720.0f;
  float _velocityThreshold = 0.1f;
};

}  // namespace engine
