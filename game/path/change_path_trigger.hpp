// SPDX-License-Identifier: MIT
// Hands the character that reaches it over to another track: a fork, or the track that
// goes on after a gap. A player trigger's event calls changePath with the character.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"

namespace engine {
class BezierPath;
}

namespace game {

class Player;

class ChangePathTrigger : public engine::Component {
  HR_COMPONENT(ChangePathTrigger)

 public:
  engine::BezierPath* TargetPath() const { return _path.get(); }
  void changePath(Player* player);

 private:
  engine::Ref<engine::BezierPath> _path;
};

}  // namespace game
