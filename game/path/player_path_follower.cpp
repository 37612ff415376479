// SPDX-License-Identifier: MIT
// The light path follower's placing, advance and end test.
#include "game/path/player_path_follower.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/data/type_registry.hpp"

namespace game {

using engine::EndOfPathInstruction;
using engine::Vector3;

namespace {
// How near the end (or the start, running backwards) counts as arrived, world units.
constexpr float kEndWindow = 1.0f;
// Where the heading is read once the end is reached: a little short of the end itself.
constexpr float kHeadingAfterEndTime = 0.9f;
}  // namespace

// Advances a distance along a path and publishes headings for others to steer by. start places the
// object and, if set so, turns following on; setPath restarts from distance 0 instead, without
// placing. While CanFollow is on, update turns the rotation object, works out the directions at
// the current distance and then moves the distance on by Speed. Near the target end it turns
// CanFollow off and raises PathEnded, after which the published directions stand until following
// resumes.
void PlayerPathFollower::reflect(engine::TypeBuilder<PlayerPathFollower>& t) {
  t.field("_pathSource", &PlayerPathFollower::_pathSource)
      .field("_pathOffset", &PlayerPathFollower::_pathOffset)
      .field("_followAtStart", &PlayerPathFollower::_followAtStart)
      .field("Speed", &PlayerPathFollower::Speed)
      .field("_rotationSpeed", &PlayerPathFollower::_rotationSpeed)
      .field("_rotationTransform", &PlayerPathFollower::_rotationTransform)
      .field("PathEnded", &PlayerPathFollower::PathEnded)
      .field("ReadyToFollow", &PlayerPathFollower::ReadyToFollow)
      .operation("place", &PlayerPathFollower::place)
      .operation("setSpeed", &PlayerPathFollower::setSpeed)
      .operation("setOffset", &PlayerPathFollower::setOffset)
      .operation("pathDirectionWithOffset", &PlayerPathFollower::pathDirectionWithOffset);
}

float PlayerPathFollower::PathTime() const {
  const engine::BezierPath* path = _pathSource.get();
  // Measured from where the object stands, not from _distanceTravelled, so the two can differ.
  return path ? path->closestTime(transform().position()) : 0.0f;
}

void PlayerPathFollower::awake() { initializeComponents(); }

void PlayerPathFollower::initializeComponents() {
  _cachedSpeed = Speed;
  _rigidbody = getComponent<engine::Rigidbody>();
  _initialized = true;
}

void PlayerPathFollower::start() {
  if (!_pathSource) return;
  place();
  if (_followAtStart) CanFollow = true;
  _isReadyToFollow = true;
  ReadyToFollow.raise();
}

engine::Quaternion PlayerPathFollower::pathRotation(float distance) const {
  const engine::Quaternion frame =
      glm::normalize(_pathSource->rotationAtDistance(distance, EndOfPathInstruction::Loop));
  // Multiplied on the right, so the quarter turn is about the frame's own forward axis rather than
  // the world's.
  return frame * engine::angleAxis(90.0f, engine::Vec3::forward);
}

void PlayerPathFollower::place() {
  if (!_initialized) initializeComponents();
  engine::BezierPath* path = _pathSource.get();
  if (!path) return;
  _distanceTravelled = path->closestDistance(transform().position());
  if (engine::Transform* rotation = _rotationTransform.get()) {
    rotation->setLocalRotation(pathRotation(_distanceTravelled));
  }
  const Vector3 normal =
      glm::normalize(path->normalAtDistance(_distanceTravelled, EndOfPathInstruction::Loop));
  transform().setPosition(path->pointAtDistance(_distanceTravelled, EndOfPathInstruction::Stop) +
                          normal * actualOffset());
}

void PlayerPathFollower::setPath(engine::BezierPath* path) {
  _pathSource = path;
  if (_followAtStart) CanFollow = true;
  _distanceTravelled = 0.0f;
  _isReadyToFollow = true;
  // Raised last, so listeners find the new path, distance and ready flag in place.
  ReadyToFollow.raise();
}

void PlayerPathFollower::setSpeed(float speed) {
  Speed = speed;
  _cachedSpeed = speed;
}

void PlayerPathFollower::update() {
  engine::BezierPath* path = _pathSource.get();
  if (!CanFollow || !path) return;
  const float d = _distanceTravelled;
  const float dt = engine::Time::deltaTime();

  if (engine::Transform* rotation = _rotationTransform.get()) {
    rotation->setLocalRotation(
        engine::rotateTowards(rotation->localRotation(), pathRotation(d), _rotationSpeed * dt));
  }
  const Vector3 normal = glm::normalize(path->normalAtDistance(d, EndOfPathInstruction::Loop));
  const Vector3 point = path->pointAtDistance(d, EndOfPathInstruction::Stop);
  // The cross product with up is horizontal whatever the slope. The normal must not be vertical,
  // or there is no length to normalise.
  _pathDirection = glm::normalize(glm::cross(normal, engine::Vec3::up));
  _pathDirectionWithOffset = point + normal * actualOffset() - transform().position();

  _distanceTravelled = d + Speed * dt;
  const float target = Speed > 0.0f ? path->length() : 0.0f;
  // On a path of length 50 at speed 10, a 0.02 s frame advances 0.2 and the end counts from 49 on.
  // The window is 2 units wide in all, so a shorter step cannot jump over it. Speed 0 takes the
  // start as its target.
  if (std::fabs(_distanceTravelled - target) <= kEndWindow) {
    // Switched off before the event, so a listener that turns following on again is not overruled.
    CanFollow = false;
    PathEnded.raise();
    _pathDirection =
        glm::normalize(path->directionAtTime(kHeadingAfterEndTime, EndOfPathInstruction::Loop));
  }
}

}  // namespace game
