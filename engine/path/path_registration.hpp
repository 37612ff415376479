// SPDX-License-Identifier: MIT
// Puts the path types in the data layer: BezierPath and RoadMeshGenerator with their scene
// fields, and the end-of-path and control-mode enums (by name or by number).
#pragma once

namespace engine {

// Once, before scenes load; calling it again changes nothing.
void registerPathTypes();

}  // namespace engine
