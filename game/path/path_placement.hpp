// SPDX-License-Identifier: MIT
// Placing things along a track without typing world coordinates: PathPlacement puts its
// own object at a distance along a path with a sideways offset; PathRow spawns a template
// at even steps along the path, in a straight row, a diagonal, an arc to one side or
// upwards, or a zigzag. Both place once, when they wake, so a level's objects stand where the track
// says before the first frame. PathSection gives its object's path the shape of a stretch
// of another path, so that the road pieces of a level (a road, a bridge, the road after a
// gap) are cut from its one track instead of repeating its points.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"

namespace engine {
class BezierPath;
}

namespace game {

// World pose at `distance` along `path` (clamped to its ends), `offset` to the right of the
// direction of travel and `height` above it, facing along the path.
struct PathPose {
  engine::Vector3 position{0, 0, 0};
  engine::Quaternion rotation{1, 0, 0, 0};
};
PathPose poseAlongPath(const engine::BezierPath& path, float distance, float offset, float height);

class PathPlacement : public engine::Component {
  HR_COMPONENT(PathPlacement)

 public:
  void place();

 protected:
  void awake() override;

 private:
  engine::Ref<engine::BezierPath> _path;
  float _distance = 0.0f;
  // The distance counts back from the path's end (the finish, a last gap).
  bool _fromEnd = false;
  float _offset = 0.0f;
  float _height = 0.0f;
  bool _alignToPath = true;
  // Keeps the object's own height (plus _height) whatever the path's: the ground under a
  // level that climbs a hill stays flat.
  bool _flat = false;
};

class PathRow : public engine::Component {
  HR_COMPONENT(PathRow)

 public:
  int SpawnedCount() const { return _spawned; }

 protected:
  void awake() override;

 private:
  engine::Ref<engine::BezierPath> _path;
  engine::PrefabRef _template;
  float _startDistance = 0.0f;
  int _count = 1;
  float _spacing = 2.0f;
  float _offset = 0.0f;
  // Added sideways by the last copy, in even steps: a diagonal row.
  float _offsetShift = 0.0f;
  // Added at the middle of the row, nothing at its ends (a half sine).
  float _arcOffset = 0.0f;
  float _arcHeight = 0.0f;
  // Every other copy goes this far to the side, the rest as far to the other: the first
  // copy to the right for a positive value. A slalom of walls, a weaving row of hoops.
  float _zigzag = 0.0f;
  float _height = 0.0f;
  // The copies ignore the path's rise and fall and stand at the row object's own height
  // (plus _height): props beside a track that climbs a hill stay on the flat ground.
  bool _flat = false;
  int _spawned = 0;
};

// On an object with a BezierPath: at waking, that path becomes the stretch of `_source`
// from `_from` to `_to` metres along it (`_to` counted back from the source's end with
// `_toFromEnd`), laid through anchors at most `_step` apart. Put it before the components
// that read the path in awake (a RoadMeshGenerator, a Spline).
class PathSection : public engine::Component {
  HR_COMPONENT(PathSection)

 public:
  // Lays the path again from the source; false, with the reason logged, when it cannot.
  bool cut();

 protected:
  void awake() override;

 private:
  engine::Ref<engine::BezierPath> _source;
  float _from = 0.0f;
  float _to = 0.0f;
  bool _toFromEnd = false;
  float _step = 2.0f;
};

}  // namespace game
