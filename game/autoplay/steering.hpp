// SPDX-License-Identifier: MIT
// The drag that moves the character's guide point sideways by a wanted amount: the inverse
// of the steering's gain, which grows with the size of a frame's drag.
#pragma once

#include "game/path/player_keyboard_input.hpp"

namespace game::steering {

// The weighted offset change one frame's drag of `viewportDelta` (screen widths) gives.
float offsetChangeFor(float viewportDelta, const PlayerKeyboardInput::Tuning& tuning);
// The drag, in screen widths, whose weighted change is `offsetChange` (metres a physics
// step); the largest drag the steering takes in when more is asked.
float dragFor(float offsetChange, const PlayerKeyboardInput::Tuning& tuning);

}  // namespace game::steering
