// SPDX-License-Identifier: MIT
// Holds a virtual camera at one world x whatever its follow target does, so a sideways
// swing or a wide finish stays framed from the same line.
#pragma once

#include "engine/data/component_macro.hpp"
#include "engine/render/virtual_camera.hpp"

namespace game {

class VcamLockExtension : public engine::VirtualCameraExtension {
  HR_COMPONENT(VcamLockExtension)

 public:
  float XPosition() const { return _xPosition; }
  void setXPosition(float x) { _xPosition = x; }

  void postBody(engine::VirtualCamera& vcam, engine::CameraState& state, float dt) override;

 private:
  float _xPosition = 3.0f;
};

}  // namespace game
