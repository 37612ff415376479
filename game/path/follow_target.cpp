// SPDX-License-Identifier: MIT
// Level following of a target's horizontal position.
#include "game/path/follow_target.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/data/type_registry.hpp"

namespace game {

void FollowTarget::reflect(engine::TypeBuilder<FollowTarget>& t) {
  t.field("_target", &FollowTarget::_target);
}

void FollowTarget::awake() { initializeComponents(); }

void FollowTarget::initializeComponents() {
  const engine::Vector3 own = transform().position();
  _yOffset = own.y;
  if (engine::Transform* target = _target.get()) {
    // Own minus target: the object keeps the side of the target it was placed on.
    const engine::Vector3 difference = own - target->position();
    _offset = {difference.x, 0.0f, difference.z};
  }
}

void FollowTarget::lateUpdate() {
  engine::Transform* target = _target.get();
  if (!target) {
    if (!_warnedNoTarget) {
      _warnedNoTarget = true;
      engine::Log::warn("FollowTarget on \"{0}\": no target to follow", gameObject().name());
    }
    return;
  }
  const engine::Vector3 p = target->position();
  transform().setPosition({p.x + _offset.x, _yOffset, p.z + _offset.z});
}

}  // namespace game
