// SPDX-License-Identifier: MIT
// Where the primary pointer is, in a camera's viewport (0, 0 bottom-left, 1, 1 top-right),
// so that a drag is measured in screen widths whatever the window size, and the drag the
// pointer-steered input sources read from it.
#pragma once

#include "engine/math/math.hpp"

namespace engine {
class Camera;
}

namespace game {

// Through `camera` when there is one, else over the whole screen.
engine::Vector2 pointerViewportPosition(const engine::Camera* camera);

// The primary pointer's horizontal drag, read once a frame.
class PointerDrag {
 public:
  // True while the pointer is held (from the frame it goes down, 0 moved then, to the one
  // before it comes up), with `dx` the viewport widths it moved since the last frame.
  bool read(const engine::Camera* camera, float& dx);
  bool held() const { return _held; }
  // Forgets the press: the drag starts again at the next press.
  void release() { _held = false; }

 private:
  bool _held = false;
  engine::Vector2 _previous{0, 0};
};

// The weight of a drag already clamped to ±`limit`: `minStrength` when still, growing to
// `maxStrength` at the limit, the same way on both sides.
float dragGain(float clamped, float limit, float minStrength, float maxStrength);

}  // namespace game
