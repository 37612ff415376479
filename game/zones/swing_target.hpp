// SPDX-License-Identifier: MIT
// The glowing marker that rides a swing zone's rail. While a swing runs it plays the
// particles of its holder and walks its own copy of the effect material (worn by every
// renderer below it that drew the asset) through a list of colours.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/color.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class Material;
class MeshRenderer;
class Transform;
}  // namespace engine

namespace game {

class SwingTarget : public engine::Component {
  HR_COMPONENT(SwingTarget)

 public:
  bool IsActive() const { return _isActive; }
  void activate();
  void deactivate();

 protected:
  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  void playVfx(bool play) const;

  // The rail's renderer; kept for the designer, nothing here reads it.
  engine::Ref<engine::MeshRenderer> _visualTargetTube;
  bool _useVFX = true;
  std::vector<engine::Color> _vfxColors;
  // Each child of the holder carries one particle system.
  engine::Ref<engine::Transform> _vfxHolder;
  engine::AssetRef<engine::Material> _vfxMaterial;
  // What the colours are walked on: the asset stays as loaded.
  std::shared_ptr<engine::Material> _vfxInstance;
  // Seconds between two colour changes, and the length of each change.
  float _changeVfxColorTimer = 0.1f;
  bool _isActive = false;
  float _elapsed = 0.0f;
  engine::Tween _colorTween;
};

}  // namespace game
