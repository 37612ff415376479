// SPDX-License-Identifier: MIT
#include "engine/render/material_tweens.hpp"

#include "engine/tween/tweens.hpp"

namespace engine {

// The tween holds the material alive while it runs: materials are assets, not scene
// objects, so there is no destruction to stop at.
Tween MaterialTweens::colorTo(std::shared_ptr<Material> material, const Color& color,
                              float duration) {
  return Tweens::colorTo(
      Tweens::noTarget, [material] { return material->color(); },
      [material](const Vector4& c) { material->setColor(c); }, color, duration);
}

Tween MaterialTweens::colorTo(std::shared_ptr<Material> material, std::string property,
                              const Color& color, float duration) {
  return Tweens::colorTo(
      Tweens::noTarget, [material, property] { return material->getColor(property); },
      [material, property](const Vector4& c) { material->setColor(property, c); }, color, duration);
}

Tween MaterialTweens::fadeTo(std::shared_ptr<Material> material, float alpha, float duration) {
  return Tweens::fadeTo(
      Tweens::noTarget, [material] { return material->color(); },
      [material](const Vector4& c) { material->setColor(c); }, alpha, duration);
}

}  // namespace engine
