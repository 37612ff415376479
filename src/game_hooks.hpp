// SPDX-License-Identifier: MIT
// What Hoop Runner hands the engine's program: its names, options, types and game-wide
// callbacks. The program and the whole-game benchmark run the game through the same hooks.
#pragma once

#include "engine/app/application.hpp"
#include "game/autoplay/autoplay_options.hpp"
#include "game/flow/launch_options.hpp"

namespace game {

// `launch` and `autoplay` collect the game's options while the command line is parsed;
// they must outlive the run.
engine::GameHooks makeGameHooks(LaunchOptions& launch, AutoplayOptions& autoplay);

}  // namespace game
