// SPDX-License-Identifier: MIT
// Holds the mesh that the MeshRenderer on the same object draws. Several objects may share
// one mesh; a mesh built at run time (the road) is given here like any other.
#pragma once

#include <memory>

#include "engine/core/component.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

class MeshFilter final : public Component {
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return _mesh; }
  void setSharedMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }
  std::string typeName() const override { return "MeshFilter"; }

 private:
  std::shared_ptr<Mesh> _mesh;
};

}  // namespace engine
