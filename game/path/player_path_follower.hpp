// SPDX-License-Identifier: MIT
// A light path follower: placed once at its closest point on a Bezier path, it then only
// advances a distance along the path, turns a rotation object with the path and publishes
// the path's heading and the way to its offset point. It never moves its object again.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/data/scene_event.hpp"
#include "engine/math/math.hpp"
#include "engine/path/bezier_path.hpp"
#include "engine/physics/rigidbody.hpp"

namespace game {

class PlayerPathFollower final : public engine::Component {
  HR_COMPONENT(PlayerPathFollower)

 public:
  engine::SceneEvent<> PathEnded;
  engine::SceneEvent<> ReadyToFollow;

  // World units per second along the path; negative runs backwards.
  float Speed = 10.0f;
  // The distance advances only while this is on.
  bool CanFollow = false;

  engine::BezierPath* PathSource() const { return _pathSource.get(); }
  float Offset() const { return _pathOffset; }
  bool IsReadyToFollow() const { return _isReadyToFollow; }
  // Unit and horizontal, along the path at the current distance.
  const engine::Vector3& PathDirection() const { return _pathDirection; }
  // Not normalised: from the object to the offset point at the current distance.
  const engine::Vector3& PathDirectionWithOffset() const { return _pathDirectionWithOffset; }
  // The closest time (0 to 1) on the path to where the object stands now; 0 without a path.
  float PathTime() const;
  float distanceTravelled() const { return _distanceTravelled; }

  // Moves the object to its closest point on the path (at the offset) and turns the
  // rotation object with the path there.
  void place();
  // Starts over on `path` from distance 0, without moving the object.
  void setPath(engine::BezierPath* path);
  void setSpeed(float speed);
  void setOffset(float offset) { _pathOffset = offset; }
  // Kept as a scene entry point: the offset direction is refreshed every frame already.
  void pathDirectionWithOffset() {}

  void setPathSource(engine::BezierPath* path) { _pathSource = path; }
  void setFollowAtStart(bool value) { _followAtStart = value; }
  float rotationSpeed() const { return _rotationSpeed; }
  void setRotationSpeed(float degreesPerSecond) { _rotationSpeed = degreesPerSecond; }
  engine::Transform* rotationTransform() const { return _rotationTransform.get(); }
  void setRotationTransform(engine::Transform* t) { _rotationTransform = t; }

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  void initializeComponents();
  float actualOffset() const { return _pathOffset; }
  void restoreCachedSpeed() { Speed = _cachedSpeed; }
  // The path's frame at `distance`, turned so that its up lies across the track as the
  // rotation object's models expect.
  engine::Quaternion pathRotation(float distance) const;

  engine::Ref<engine::BezierPath> _pathSource;
  float _pathOffset = 0.0f;
  bool _followAtStart = true;
  float _rotationSpeed = 10.0f;
  engine::Ref<engine::Transform> _rotationTransform;

  bool _isReadyToFollow = false;
  engine::Vector3 _pathDirection{0, 0, 0};
  engine::Vector3 _pathDirectionWithOffset{0, 0, 0};
  float _cachedSpeed = 0.0f;
  float _distanceTravelled = 0.0f;
  engine::Ref<engine::Rigidbody> _rigidbody;
  bool _initialized = false;
};

}  // namespace game
