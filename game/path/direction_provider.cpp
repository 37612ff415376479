// SPDX-License-Identifier: MIT
// The path-heading and velocity direction providers.
#include "game/path/direction_provider.hpp"

#include "engine/data/type_registry.hpp"

namespace game {

// Gives callers one Direction to read, whether it comes from a spline follower's heading or a
// walker's velocity. The source is asked anew on each call and nothing is stored here. A missing
// source gives zero, so a caller has to check the length before normalizing.
void DirectionProvider::reflect(engine::TypeBuilder<DirectionProvider>&) {}

void SplineDirectionProvider::reflect(engine::TypeBuilder<SplineDirectionProvider>& t) {
  t.base<DirectionProvider>().field("_splineFollower", &SplineDirectionProvider::_splineFollower);
}

engine::Vector3 SplineDirectionProvider::Direction() const {
  const SplineFollower* follower = _splineFollower.get();
  return follower ? follower->SplineDirection() : engine::Vec3::zero;
}

void WalkerDirectionProvider::reflect(engine::TypeBuilder<WalkerDirectionProvider>& t) {
  t.base<DirectionProvider>().field("_controller", &WalkerDirectionProvider::_controller);
}

engine::Vector3 WalkerDirectionProvider::Direction() const {
  const engine::WalkerController* walker = _controller.get();
  return walker ? walker->velocity() : engine::Vec3::zero;
}

}  // namespace game
