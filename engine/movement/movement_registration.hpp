// SPDX-License-Identifier: MIT
// Puts the character-movement types in the data layer with their scene fields.
#pragma once

namespace engine {

// Once, before scenes load; calling it again changes nothing.
void registerMovementTypes();

}  // namespace engine
