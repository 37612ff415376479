// SPDX-License-Identifier: MIT
// Puts the animation types in the data layer: the Animator component with its fields, and
// the loaders that read controller and clip files named in content (also used by the
// asset validator, which checks every file under animation/controllers and animation/clips).
#pragma once

namespace engine {

// Once, before scenes load; calling it again changes nothing.
void registerAnimationTypes();

}  // namespace engine
