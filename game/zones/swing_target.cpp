// SPDX-License-Identifier: MIT
#include "game/zones/swing_target.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/render/material.hpp"
#include "engine/render/material_tweens.hpp"
#include "engine/render/materials.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"

namespace game {

// Keeps the on/off state of a swing's moving part and, while it is on, plays particles and drifts
// their material through random colours. activate and deactivate set the flag and start or stop
// the particle systems. update acts only while the flag is set, and tweens the material that awake
// prepared.
void SwingTarget::reflect(engine::TypeBuilder<SwingTarget>& t) {
  t.field("_visualTargetTube", &SwingTarget::_visualTargetTube)
      .field("_useVFX", &SwingTarget::_useVFX)
      .color("_vfxColors", &SwingTarget::_vfxColors)
      .field("_vfxHolder", &SwingTarget::_vfxHolder)
      .field("_vfxMaterial", &SwingTarget::_vfxMaterial)
      .field("_changeVfxColorTimer", &SwingTarget::_changeVfxColorTimer)
      .operation("activate", &SwingTarget::activate)
      .operation("deactivate", &SwingTarget::deactivate);
}

void SwingTarget::awake() {
  // The tween works on this object's own instance, so other users of the shared material keep
  // their colour.
  _vfxInstance = engine::Materials::instantiateUnder(gameObject(), _vfxMaterial.shared());
}

void SwingTarget::activate() {
  _isActive = true;
  if (_useVFX) playVfx(true);
}

void SwingTarget::deactivate() {
  _isActive = false;
  if (_useVFX) playVfx(false);
}

void SwingTarget::playVfx(bool play) const {
  engine::Transform* holder = _vfxHolder.get();
  if (!holder) return;
  for (size_t i = 0; i < holder->childCount(); ++i) {
    auto* ps = holder->getChild(i)->gameObject().getComponent<engine::ParticleSystem>();
    if (!ps) continue;
    if (play) {
      ps->play();
    } else {
      ps->stop();
    }
  }
}

void SwingTarget::update() {
  if (!_isActive || !_useVFX) return;
  _elapsed += engine::Time::deltaTime();
  if (_elapsed < _changeVfxColorTimer) return;
  // Reset before the checks, so an empty colour list is looked at once per interval, not each
  // frame.
  _elapsed = 0.0f;
  if (!_vfxInstance || _vfxColors.empty()) return;
  const auto& c = _vfxColors[static_cast<size_t>(
      engine::Random::range(0, static_cast<int>(_vfxColors.size())))];
  // One change at a time: the next one starts from wherever this one got to.
  _colorTween.kill(false);
  // The blend lasts as long as the interval, so one colour runs into the next without a rest.
  _colorTween =
      engine::MaterialTweens::colorTo(_vfxInstance, c, _changeVfxColorTimer).setTarget(this);
}

void SwingTarget::onDestroy() { _colorTween.kill(false); }

}  // namespace game
