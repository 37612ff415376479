// SPDX-License-Identifier: MIT
// A guide point that runs along the track at a set speed, held to one side of the centre
// line, and the direction from the character to it: the steering target of the run.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/data/scene_event.hpp"
#include "engine/math/math.hpp"
#include "engine/path/bezier_path.hpp"
#include "engine/physics/rigidbody.hpp"

namespace game {

enum class SplineFollowTargetType { Transform = 0, Rigidbody = 1 };

// What the follower's debug view shows, in world space, for whichever debug renderer draws
// it (the game has no editor view of its own).
struct SplineFollowerGizmos {
  struct Sphere {
    engine::Vector3 center;
    float radius;
    engine::Vector4 color;
    bool wire;
  };
  struct Line {
    engine::Vector3 from;
    engine::Vector3 to;
    engine::Vector4 color;
  };
  std::vector<Sphere> spheres;
  std::vector<Line> lines;
};

// Never moves its target while following; only placeOnSpline does.
class SplineFollower : public engine::Component {
  HR_COMPONENT(SplineFollower)

 public:
  // Both carry the path. Public so that scenes can bind listeners to them.
  engine::SceneEvent<engine::BezierPath*> SplineEndEvent;
  engine::SceneEvent<engine::BezierPath*> SplineInitializeEvent;

  // The guide point advances only while this is on.
  bool CanFollow() const { return _canFollow; }
  void setCanFollow(bool value) { _canFollow = value; }

  float FollowSpeed() const { return _followSpeed; }
  engine::BezierPath* Spline() const { return _spline.get(); }
  bool SplineInitialized() const { return _splineInitialized; }
  bool SplineEnded() const { return _splineEnded; }
  float SplineOffset() const { return _splineOffset; }
  engine::Vector3 SplineDirection() const { return _splineDirection; }
  // Not normalised: the smoothed vector from the target to the offset guide point.
  engine::Vector3 SplineDirectionWithOffset() const { return _splineDirectionWithOffset; }
  // Distance over length, unclamped: it reads above 1 for the one frame between passing the
  // end and reporting it. 0 without a path (callers ask only when there is one).
  float SplineTime() const;

  // Takes up `path` from where the target stands, re-measuring the sideways offset.
  void setPath(engine::BezierPath* path, bool canFollow);
  // Puts the target on the path at its closest point, keeping the current offset.
  void placeOnSpline();
  void setSpeed(float speed) { _followSpeed = speed; }
  void setOffset(float offset) { _splineOffset = offset; }

  engine::Transform* targetTransform() const { return _targetTransform.get(); }
  void setTargetTransform(engine::Transform* target) { _targetTransform = target; }
  engine::Transform* rotationTransform() const { return _rotationTransform.get(); }
  void setRotationTransform(engine::Transform* t) { _rotationTransform = t; }
  SplineFollowTargetType followAs() const { return _followAs; }
  void setFollowAs(SplineFollowTargetType type) { _followAs = type; }
  void setFollowAtStart(bool value) { _followAtStart = value; }
  engine::EndOfPathInstruction endOfSplineInstruction() const { return _endOfSplineInstruction; }
  void setEndOfSplineInstruction(engine::EndOfPathInstruction end) {
    _endOfSplineInstruction = end;
  }
  const engine::Vector3& rotationOffset() const { return _rotationOffset; }
  void setRotationOffset(const engine::Vector3& eulerDegrees) { _rotationOffset = eulerDegrees; }
  float directionLerpSpeed() const { return _directionLerpSpeed; }
  void setDirectionLerpSpeed(float value) { _directionLerpSpeed = value; }
  // The path before the first frame, as a scene sets it (setPath takes one up at run time).
  void setSpline(engine::BezierPath* path) { _spline = path; }
  // The guide point on the centre line and moved sideways; its distance along the path.
  engine::Vector3 pointOnPath() const { return _pointOnPath; }
  engine::Vector3 pointOnPathWithOffset() const { return _pointOnPathWithOffset; }
  float splineDistance() const { return _splineDistance; }
  engine::Rigidbody* targetRigidbody() const { return _rigidbody.get(); }

  // Empty unless debug drawing is on and there is a path: the guide point on the centre
  // line, the point at the current distance, the two directions as rays from the target,
  // and the line from the target to the offset guide point.
  SplineFollowerGizmos gizmos() const;
  void setDrawGizmos(bool draw, bool wire) {
    _drawGizmos = draw;
    _drawGizmosWire = wire;
  }

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  void initializeComponents();
  // Ties the guide point to the target's closest place on the path; with remeasureOffset
  // the offset becomes the target's horizontal distance from the centre line.
  void anchor(bool remeasureOffset);

  bool _followAtStart = true;
  float _followSpeed = 10.0f;
  engine::Ref<engine::Transform> _targetTransform;
  SplineFollowTargetType _followAs = SplineFollowTargetType::Transform;
  float _splineOffset = 0.0f;
  engine::Ref<engine::BezierPath> _spline;
  engine::EndOfPathInstruction _endOfSplineInstruction = engine::EndOfPathInstruction::Stop;
  engine::Vector3 _rotationOffset{0, 0, 90};
  engine::Ref<engine::Transform> _rotationTransform;
  float _directionLerpSpeed = 1.0f;

  // Debug view (see gizmos()).
  bool _drawGizmos = false;
  bool _drawGizmosWire = false;
  float _gizmosSphereRadius = 0.2f;
  engine::Vector4 _gizmosActualDistanceColor{0, 1, 0, 1};
  engine::Vector4 _gizmosSplineDistanceColor{0, 1, 0, 1};
  engine::Vector4 _gizmosSplineDirectionColor{0, 1, 0, 1};
  engine::Vector4 _gizmosSplineDirectionWithOffsetColor{0, 1, 0, 1};
  float _gizmosSplineDirectionLength = 1.0f;
  float _gizmosSplineDirectionWithOffsetLength = 1.0f;

  bool _canFollow = false;
  bool _splineEnded = false;
  bool _splineInitialized = false;
  float _splineTime = 0.0f;
  float _splineDistance = 0.0f;
  engine::Vector3 _pointOnPath{0, 0, 0};
  engine::Vector3 _pointOnPathWithOffset{0, 0, 0};
  engine::Vector3 _splineDirection{0, 0, 0};
  engine::Vector3 _splineDirectionWithOffset{0, 0, 0};
  engine::Ref<engine::Rigidbody> _rigidbody;
};

}  // namespace game
