// SPDX-License-Identifier: MIT
// Tweens of a material's colours. A shared material changes on every renderer that uses
// it; tween a renderer's own instance (MeshRenderer::material()) to change one object.
#pragma once

#include <memory>
#include <string>

#include "engine/render/material.hpp"
#include "engine/tween/tween.hpp"

namespace engine {

class MaterialTweens {
 public:
  // The main colour.
  static Tween colorTo(std::shared_ptr<Material> material, const Color& color, float duration);
  // A named colour property ("_SkyColor" of a sky material, …).
  static Tween colorTo(std::shared_ptr<Material> material, std::string property, const Color& color,
                       float duration);
  static Tween fadeTo(std::shared_ptr<Material> material, float alpha, float duration);
};

}  // namespace engine
