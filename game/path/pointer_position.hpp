// SPDX-License-Identifier: MIT
// Where the primary pointer is, in a camera's viewport (0, 0 bottom-left, 1, 1 top-right),
// so that a drag is measured in screen widths whatever the window size.
#pragma once

#include "engine/math/math.hpp"

namespace engine {
class Camera;
}

namespace game {

// Through `camera` when there is one, else over the whole screen.
engine::Vector2 pointerViewportPosition(const engine::Camera* camera);

}  // namespace game
