// SPDX-License-Identifier: MIT
// Every game type that scene files may name, registered with the data layer in one call.
#pragma once

namespace game {

// Idempotent; the program calls it after the engine's types, before any scene loads.
void registerGameTypes();

// One per folder, each registering its own types.
void registerFlowTypes();
void registerUtilityTypes();
void registerUiTypes();
void registerCameraTypes();
void registerGamePathTypes();
void registerPlayerTypes();
void registerHoopsTypes();
void registerZoneTypes();

}  // namespace game
