// SPDX-License-Identifier: MIT
#include "game/utility/auto_destroy_vfx.hpp"

#include "engine/core/game_object.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/render/particle_system.hpp"

namespace game {

void AutoDestroyVFX::reflect(engine::TypeBuilder<AutoDestroyVFX>&) {}

void AutoDestroyVFX::awake() {
  _ps = getComponent<engine::ParticleSystem>();
  if (_ps) _ps->setLooping(false);
}

void AutoDestroyVFX::onEnable() {
  stopRoutine(_destroyRoutine);
  _destroyRoutine = startRoutine(waitForTheEnd());
}

void AutoDestroyVFX::onDisable() { stopRoutine(_destroyRoutine); }

engine::Routine AutoDestroyVFX::waitForTheEnd() {
  // The first look comes a frame later: systems after this component on the object, and
  // those on its children, start playing when they are enabled, after this call.
  do {
    co_await engine::nextFrame();
  } while (_ps && _ps->isAlive(true));
  engine::destroy(&gameObject());
}

void AutoDestroyVFX::changeColor(const engine::Color& color, bool withChildren) {
  if (engine::ParticleSystem* ps = _ps.get()) ps->setStartColor(engine::MinMaxColor(color));
  if (!withChildren) return;
  for (engine::ParticleSystem* ps :
       gameObject().getComponentsInChildren<engine::ParticleSystem>(true)) {
    ps->setStartColor(engine::MinMaxColor(color));
  }
}

}  // namespace game
