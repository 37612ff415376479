// SPDX-License-Identifier: MIT
// A marker the boot scene's controller points at; it carries no settings of its own yet.
#pragma once

#include "engine/core/component.hpp"
#include "engine/data/component_macro.hpp"

namespace game {

class GlobalGameSettings : public engine::Component {
  HR_COMPONENT(GlobalGameSettings)
};

}  // namespace game
