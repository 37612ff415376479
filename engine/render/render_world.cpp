// SPDX-License-Identifier: MIT
// Storage of the render lists.
#include "engine/render/render_world.hpp"

namespace engine::detail {

std::vector<Camera*>& RenderWorld::cameras() {
  static std::vector<Camera*> v;
  return v;
}

std::vector<Light*>& RenderWorld::lights() {
  static std::vector<Light*> v;
  return v;
}

std::vector<MeshRenderer*>& RenderWorld::renderers() {
  static std::vector<MeshRenderer*> v;
  return v;
}

}  // namespace engine::detail
