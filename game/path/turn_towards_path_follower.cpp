// SPDX-License-Identifier: MIT
// Facing along a light path follower's heading.
#include "game/path/turn_towards_path_follower.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/data/type_registry.hpp"
#include "game/path/turn_towards_direction.hpp"

namespace game {

// Turns its object towards the assigned follower's path direction through turnYawTowards(),
// carrying the yaw from frame to frame in _currentYRotation.
void TurnTowardsPathFollower::reflect(engine::TypeBuilder<TurnTowardsPathFollower>& t) {
  t.field("controller", &TurnTowardsPathFollower::controller)
      .field("turnSpeed", &TurnTowardsPathFollower::turnSpeed)
      .field("fallOffAngle", &TurnTowardsPathFollower::_fallOffAngle);
}

void TurnTowardsPathFollower::start() {
  _transform = &transform();
  // Taken once, so a later change of parent does not change the up axis used for turning.
  _parent = transform().parent();
  if (!controller) {
    engine::Log::warn(
        "No controller script has been assigned to the TurnTowardsPathFollower component on "
        "\"{0}\"",
        gameObject().name());
    // Assigning a controller later is not enough; the component must also be enabled again.
    setEnabled(false);
  }
}

// Starts from the yaw the object has now, because turnYawTowards() writes the rotation from this
// running value.
void TurnTowardsPathFollower::onEnable() { _currentYRotation = transform().localEulerAngles().y; }

void TurnTowardsPathFollower::lateUpdate() {
  const PlayerPathFollower* follower = controller.get();
  engine::Transform* self = _transform.get();
  if (!follower || !self) return;
  turnYawTowards(*self, _parent.get(), follower->PathDirection(), _currentYRotation, turnSpeed,
                 _fallOffAngle, engine::Time::deltaTime());
}

}  // namespace game
