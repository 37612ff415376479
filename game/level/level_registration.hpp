// SPDX-License-Identifier: MIT
// The level objects in scene files: the level controller, checkpoints, the environment
// spawner and its settings asset.
#pragma once

namespace game {

void registerLevelTypes();

}  // namespace game
