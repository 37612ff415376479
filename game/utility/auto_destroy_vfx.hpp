// SPDX-License-Identifier: MIT
// A one-shot effect that removes its object once its particles (its children's included)
// are done.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/color.hpp"

namespace engine {
class ParticleSystem;
}

namespace game {

class AutoDestroyVFX : public engine::Component {
  HR_COMPONENT(AutoDestroyVFX)

 public:
  // The start colour of the effect's own system and, withChildren, of every system below it.
  void changeColor(const engine::Color& color, bool withChildren);

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;

 private:
  engine::Routine waitForTheEnd();

  // Its own system may be destroyed before it; then there is nothing left to wait for.
  engine::Ref<engine::ParticleSystem> _ps;
  engine::RoutineHandle _destroyRoutine;
};

}  // namespace game
