// SPDX-License-Identifier: MIT
// Puts the physics types in the data layer: Rigidbody, the colliders and HingeJoint with
// their fields, and the enums they use.
#pragma once

namespace engine {

// Once, before scenes load; calling it again changes nothing.
void registerPhysicsTypes();

}  // namespace engine
