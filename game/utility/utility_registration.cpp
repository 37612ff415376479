// SPDX-License-Identifier: MIT
// The utility types in scene files.
#include <string>

#include "engine/data/type_registry.hpp"
#include "engine/tween/ease.hpp"
#include "game/game_registration.hpp"
#include "game/utility/auto_destroy_vfx.hpp"
#include "game/utility/bounds_encapsulator.hpp"
#include "game/utility/color_changer.hpp"
#include "game/utility/prop_variations.hpp"
#include "game/utility/slow_motion_manager.hpp"

namespace game {

namespace {

// Scene files name eases as the tweening library does ("OutQuad").
void registerEaseNames() {
  engine::EnumInfo info;
  info.name = "Ease";
  // The index serves both as the enumerator and as its stored value, so the eases must be numbered
  // from 0 to kEaseCount - 1 without gaps.
  for (int i = 0; i < engine::kEaseCount; ++i) {
    auto ease = static_cast<engine::Ease>(i);
    info.values.emplace_back(std::string(engine::easeName(ease)), i);
  }
  engine::TypeRegistry::addEnum(typeid(engine::Ease), std::move(info));
}

}  // namespace

void registerUtilityTypes() {
  // The guard keeps an Ease enumeration that is already registered from being added again. It
  // comes ahead of SlowMotionManager, which has a field of this type.
  if (!engine::TypeRegistry::findEnum(typeid(engine::Ease))) registerEaseNames();
  // A component type added to this group of utilities needs its own line here as well as its
  // reflect method.
  engine::registerComponent<SlowMotionManager>();
  engine::registerComponent<AutoDestroyVFX>();
  engine::registerComponent<ActivateRandomChild>();
  engine::registerComponent<RandomRotator>();
  engine::registerComponent<RandomStartupRotation>();
  engine::registerComponent<RandomOutlineableColor>();
  engine::registerComponent<ColorChanger>();
  engine::registerComponent<BoundsEncapsulator>();
  engine::registerComponent<SkipRagdollPart>();
}

}  // namespace game
