// SPDX-License-Identifier: MIT
// The guide point's run along the track and its anchoring to the character.
#include "game/path/spline_follower.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"

namespace game {

using engine::Vector3;

namespace {
// How far ahead the anchoring looks to find the path's heading at the anchored point.
constexpr float kDirectionProbe = 0.1f;
}  // namespace

// Moves a guide point along the path by distance and keeps the vector from the target to it.
// `anchor` sets the distance from where the target stands, for `setPath` and `placeOnSpline`;
// `update` then advances it each frame while following is on. Reaching the end switches following
// off and raises the end event, and `setPath` or `setCanFollow` can switch it on again.
void SplineFollower::reflect(engine::TypeBuilder<SplineFollower>& t) {
  t.field("_followAtStart", &SplineFollower::_followAtStart)
      .field("_followSpeed", &SplineFollower::_followSpeed)
      .field("_targetTransform", &SplineFollower::_targetTransform)
      .field("_followAs", &SplineFollower::_followAs)
      .field("_splineOffset", &SplineFollower::_splineOffset)
      .field("_spline", &SplineFollower::_spline)
      .field("_endOfSplineInstruction", &SplineFollower::_endOfSplineInstruction)
      .field("_rotationOffset", &SplineFollower::_rotationOffset)
      .field("_rotationTransform", &SplineFollower::_rotationTransform)
      .field("_directionLerpSpeed", &SplineFollower::_directionLerpSpeed)
      .field("_drawGizmos", &SplineFollower::_drawGizmos)
      .field("_drawGizmosWire", &SplineFollower::_drawGizmosWire)
      .field("_gizmosSphereRadius", &SplineFollower::_gizmosSphereRadius)
      .color("_gizmosActualDistanceColor", &SplineFollower::_gizmosActualDistanceColor)
      .color("_gizmosSplineDistanceColor", &SplineFollower::_gizmosSplineDistanceColor)
      .color("_gizmosSplineDirectionColor", &SplineFollower::_gizmosSplineDirectionColor)
      .color("_gizmosSplineDirectionWithOffsetColor",
             &SplineFollower::_gizmosSplineDirectionWithOffsetColor)
      .field("_gizmosSplineDirectionLength", &SplineFollower::_gizmosSplineDirectionLength)
      .field("_gizmosSplineDirectionWithOffsetLength",
             &SplineFollower::_gizmosSplineDirectionWithOffsetLength)
      .field("SplineEndEvent", &SplineFollower::SplineEndEvent)
      .field("SplineInitializeEvent", &SplineFollower::SplineInitializeEvent)
      .operation("placeOnSpline", &SplineFollower::placeOnSpline)
      .operation("setSpeed", &SplineFollower::setSpeed)
      .operation("setOffset", &SplineFollower::setOffset);
}

float SplineFollower::SplineTime() const {
  engine::BezierPath* path = _spline.get();
  if (!path) return 0.0f;
  float length = path->length();
  // A share of the distance, not the `_splineTime` that `anchor` takes from the closest point: 30
  // along a path of 120 gives 0.25. A path of no length gives 0 instead of a division by zero.
  return length > 0.0f ? _splineDistance / length : 0.0f;
}

void SplineFollower::awake() { initializeComponents(); }

void SplineFollower::initializeComponents() {
  // Must come before the body lookup, which goes through the target without a check.
  if (!_targetTransform) _targetTransform = &transform();
  _rigidbody = _targetTransform->gameObject().getComponent<engine::Rigidbody>();
  // The body is looked for in both modes, but its absence is an error only when the target is to
  // be followed as a Rigidbody; set-up goes on either way.
  if (_followAs == SplineFollowTargetType::Rigidbody && !_rigidbody) {
    engine::Log::error("Can't find Rigidbody component");
  }
  // This only switches following on; when `_followAtStart` is false, a `setCanFollow(true)` made
  // earlier still stands.
  if (_followAtStart) _canFollow = true;
}

// Announces a path that is already set, without anchoring to it: unless something else has
// anchored it, the guide point starts from distance 0, wherever the target stands. A path given
// through `setPath` before this is announced again.
void SplineFollower::start() {
  if (engine::BezierPath* path = _spline.get()) {
    _splineInitialized = true;
    SplineInitializeEvent.raise(path);
  }
}

void SplineFollower::anchor(bool remeasureOffset) {
  // The path and the target are used unchecked here; both callers make sure of them first.
  engine::BezierPath& path = *_spline;
  const Vector3 target = _targetTransform->position();
  _splineTime = path.closestTime(target);
  _splineDistance = path.closestDistance(target);
  _pointOnPath = path.pointAtDistance(_splineDistance, _endOfSplineInstruction);
  const Vector3 ahead =
      path.pointAtDistance(_splineDistance + kDirectionProbe, _endOfSplineInstruction);
  const Vector3 normal = engine::normalizeSafe(path.normalAtTime(_splineTime));
  if (remeasureOffset) {
    // A positive offset is the track's right, as the drag and the borders have it: the side
    // is the track's own here, not world x, which is the mirror of it on a track that
    // heads back towards the camera's start.
    const Vector3 level{target.x, _pointOnPath.y, target.z};
    // Height is left out of the offset. With the path point at (0, 0, 0), the normal (1, 0, 0) and
    // the target at (−2, 1, 0), `h` is 2 and the offset becomes −2.
    const float h = engine::magnitude(level - _pointOnPath);
    _splineOffset = glm::dot(level - _pointOnPath, normal) >= 0.0f ? h : -h;
  }
  _pointOnPathWithOffset = _pointOnPath + normal * _splineOffset;
  // The two points can coincide at the end of the path, where a plain normalise would divide by
  // zero.
  _splineDirection = engine::normalizeSafe(ahead - _pointOnPath);
  // Set outright, not eased as in `update`, so that no direction is carried over from an earlier
  // path.
  _splineDirectionWithOffset = _pointOnPathWithOffset - target;
}

void SplineFollower::setPath(engine::BezierPath* path, bool canFollow) {
  _spline = path;
  _splineEnded = false;
  // By now the old path is already dropped, so a null leaves the follower without one and `update`
  // does nothing, even with following still on.
  if (!path) {
    engine::Log::error("SplineFollower.setPath: no path given ({0})", gameObject().name());
    return;
  }
  if (!_targetTransform) _targetTransform = &transform();
  // Anchoring and the flags come before the event, so that listeners read values of the new path
  // and can still change `CanFollow` themselves.
  anchor(true);
  _canFollow = canFollow;
  _splineInitialized = true;
  SplineInitializeEvent.raise(path);
}

void SplineFollower::placeOnSpline() {
  if (!_targetTransform) _targetTransform = &transform();
  if (!_rotationTransform) _rotationTransform = &transform();
  if (!_spline) return;
  anchor(false);
  const engine::Quaternion rotation =
      glm::normalize(_spline->rotationAtTime(_splineTime)) * engine::euler(_rotationOffset);
  _targetTransform->setPosition(_pointOnPathWithOffset);
  _rotationTransform->setLocalRotation(rotation);
}

SplineFollowerGizmos SplineFollower::gizmos() const {
  SplineFollowerGizmos g;
  engine::BezierPath* path = _spline.get();
  engine::Transform* target = _targetTransform.get();
  if (!_drawGizmos || !path || !target) return g;
  const Vector3 from = target->position();
  g.spheres.push_back(
      {_pointOnPath, _gizmosSphereRadius, _gizmosSplineDistanceColor, _drawGizmosWire});
  // `_pointOnPath` dates from before the last advance, so while running this sphere leads the
  // first by one step: 0.2 at speed 10 and a frame of 0.02 s.
  g.spheres.push_back({path->pointAtDistance(_splineDistance, _endOfSplineInstruction),
                       _gizmosSphereRadius, _gizmosActualDistanceColor, _drawGizmosWire});
  g.lines.push_back({from,
                     from + engine::normalizeSafe(_splineDirection) * _gizmosSplineDirectionLength,
                     _gizmosSplineDirectionColor});
  g.lines.push_back({from,
                     from + engine::normalizeSafe(_splineDirectionWithOffset) *
                                _gizmosSplineDirectionWithOffsetLength,
                     _gizmosSplineDirectionWithOffsetColor});
  g.lines.push_back({from, _pointOnPathWithOffset, _gizmosSplineDirectionColor});
  return g;
}

void SplineFollower::update() {
  if (!_canFollow) return;
  engine::BezierPath* path = _spline.get();
  if (!path) return;
  // A destroyed target leaves nothing to steer; keep the guide point where it is.
  engine::Transform* target = _targetTransform.get();
  if (!target) return;

  const float dt = engine::Time::deltaTime();
  // The whole frame works from this starting distance; the advance made below shows in the guide
  // point only on the next frame.
  const float d = _splineDistance;
  _pointOnPath = path->pointAtDistance(d, _endOfSplineInstruction);
  const Vector3 normal = path->normalAtDistance(d, _endOfSplineInstruction);
  _pointOnPathWithOffset = _pointOnPath + normal * _splineOffset;
  _splineDirection = engine::normalizeSafe(path->directionAtDistance(d, _endOfSplineInstruction));
  // The change is capped, not proportional: at a lerp speed of 1 and a frame of 0.02 s the vector
  // moves by at most 0.02 units, however far off it is.
  _splineDirectionWithOffset =
      engine::moveTowards(_splineDirectionWithOffset, _pointOnPathWithOffset - target->position(),
                          _directionLerpSpeed * dt);
  _splineDistance = d + _followSpeed * dt;

  // Tested on the distance the frame started from, so the end is reported one frame
  // after the advance passes it, under every end-of-path mode (a loop stops too).
  const float length = path->length();
  // With length 100, a frame starting at 99.9 may store 100.1 and report nothing; the next starts
  // at 100.1, ends the run and sets the distance back to 100. A path of no length ends on its
  // first frame.
  if (d >= length) {
    _canFollow = false;
    _splineEnded = true;
    _splineDistance = length;
    const Vector3 end = path->directionAtDistance(d, _endOfSplineInstruction);
    _splineDirection = end;
    // The steering vector becomes the path's heading, which drops the pull towards the offset
    // side.
    _splineDirectionWithOffset = end;
    // Raised last: a listener may call `setPath` at once, and the lines above would overwrite what
    // it set if they came after.
    SplineEndEvent.raise(path);
  }
}

}  // namespace game
