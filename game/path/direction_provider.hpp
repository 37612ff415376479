// SPDX-License-Identifier: MIT
// Sources of a facing direction for the character's model: the track's heading at the
// guide point, or the way the walker is actually moving.
#pragma once

#include "engine/core/component.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"
#include "engine/movement/walker_controller.hpp"
#include "game/path/spline_follower.hpp"

namespace game {

class IDirectionProvider {
 public:
  virtual ~IDirectionProvider() = default;
  // World space; not necessarily unit length, and zero when there is nothing to face.
  virtual engine::Vector3 Direction() const = 0;
};

// The base that scenes attach (registered abstract, no fields).
class DirectionProvider : public engine::Component, public IDirectionProvider {
  HR_COMPONENT(DirectionProvider)
};

class SplineDirectionProvider final : public DirectionProvider {
  HR_COMPONENT(SplineDirectionProvider)

 public:
  // The follower's unit path heading at its guide point; zero without a follower.
  engine::Vector3 Direction() const override;

  SplineFollower* splineFollower() const { return _splineFollower.get(); }
  void setSplineFollower(SplineFollower* follower) { _splineFollower = follower; }

 private:
  engine::Ref<SplineFollower> _splineFollower;
};

class WalkerDirectionProvider final : public DirectionProvider {
  HR_COMPONENT(WalkerDirectionProvider)

 public:
  // The walker's current velocity; zero without a walker.
  engine::Vector3 Direction() const override;

  engine::WalkerController* controller() const { return _controller.get(); }
  void setController(engine::WalkerController* controller) { _controller = controller; }

 private:
  engine::Ref<engine::WalkerController> _controller;
};

}  // namespace game
