// SPDX-License-Identifier: MIT
// Puts the rendering types in the data layer: MeshFilter, MeshRenderer, Camera and Light
// with their fields, and the loaders of materials (files under assets/) and meshes (built-in
// shapes by name: "cube", "sphere", "torus" …).
#pragma once

namespace engine {

// Once, before scenes load; calling it again changes nothing.
void registerRenderTypes();

}  // namespace engine
