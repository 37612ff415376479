// SPDX-License-Identifier: MIT
#include "game/ui/ui_swing_zone_v2_helper.hpp"

#include "engine/core/game_object.hpp"
#include "engine/data/type_registry.hpp"

namespace game {

// Toggles the active flag of the object behind _hintHolder and reads it back, so whether the hint
// is up is stored in that object alone; with no holder set, showing and hiding do nothing.
void UISwingZoneV2Helper::reflect(engine::TypeBuilder<UISwingZoneV2Helper>& t) {
  t.field("_hintHolder", &UISwingZoneV2Helper::_hintHolder)
      .operation("show", &UISwingZoneV2Helper::show)
      .operation("hide", &UISwingZoneV2Helper::hide);
}

void UISwingZoneV2Helper::show() {
  if (engine::Transform* holder = _hintHolder.get()) holder->gameObject().setActive(true);
}

void UISwingZoneV2Helper::hide() {
  if (engine::Transform* holder = _hintHolder.get()) holder->gameObject().setActive(false);
}

// A missing holder counts as not shown.
bool UISwingZoneV2Helper::Shown() const {
  const engine::Transform* holder = _hintHolder.get();
  return holder && holder->gameObject().activeSelf();
}

}  // namespace game
