// SPDX-License-Identifier: MIT
// Built-in meshes by name, for data files: "cube", "sphere", "cylinder", "capsule", "plane",
// "quad", "torus", with or without a "builtin:" prefix. Each name gives one shared mesh in
// the factory's default size; a caller that edits it edits it for everyone, so make your own
// with MeshFactory for that.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/mesh.hpp"

namespace engine {

class Meshes {
 public:
  // Null (and a reason in `error`) for an unknown name.
  static std::shared_ptr<Mesh> get(std::string_view name, std::string& error);
  static std::shared_ptr<Mesh> get(std::string_view name);
  // The same shape with fewer segments, for quality low, when `mesh` is a built-in round
  // shape (sphere, cylinder, capsule, torus) nobody has edited; else null. Level 1 has about
  // a quarter of the triangles, level 2 (for shapes a few pixels across) fewer still. It
  // lives as long as the built-in.
  static const Mesh* lowDetail(const Mesh& mesh, int level = 1);
  static std::vector<std::string> names();
};

}  // namespace engine
