// SPDX-License-Identifier: MIT
#include "game/path/path_placement.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefab.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/path/bezier_path.hpp"

namespace game {

// Turns distances along a path into positions and rotations for single objects, rows of copies and
// sections of road. PathPlacement and PathRow share this function, which flattens the heading so
// that objects stand upright on a slope, and takes right as up cross forward: with a heading of
// +z, an offset of 2 moves the point 2 towards +x. PathSection samples its source path directly
// and rebuilds its own from the points. The three components read their paths in awake, so those
// paths need their final shape by then.
PathPose poseAlongPath(const engine::BezierPath& path, float distance, float offset, float height) {
  const float d = std::clamp(distance, 0.0f, path.length());
  const auto stop = engine::EndOfPathInstruction::Stop;
  engine::Vector3 forward = path.directionAtDistance(d, stop);
  forward.y = 0;
  // On a vertical stretch nothing is left of the heading once y is removed, and normalizing that
  // would give NaN, so the world's forward stands in.
  if (glm::length(forward) < 1e-5f) forward = engine::Vec3::forward;
  forward = glm::normalize(forward);
  const engine::Vector3 right = glm::normalize(glm::cross(engine::Vec3::up, forward));
  PathPose pose;
  pose.position = path.pointAtDistance(d, stop) + right * offset + engine::Vec3::up * height;
  pose.rotation = engine::lookRotation(forward);
  return pose;
}

void PathPlacement::reflect(engine::TypeBuilder<PathPlacement>& t) {
  t.field("_path", &PathPlacement::_path)
      .field("_distance", &PathPlacement::_distance)
      .field("_fromEnd", &PathPlacement::_fromEnd)
      .field("_offset", &PathPlacement::_offset)
      .field("_height", &PathPlacement::_height)
      .field("_alignToPath", &PathPlacement::_alignToPath)
      .field("_flat", &PathPlacement::_flat)
      .operation("place", &PathPlacement::place);
}

void PathPlacement::awake() { place(); }

void PathPlacement::place() {
  const engine::BezierPath* path = _path.get();
  if (!path) {
    engine::Log::error("PathPlacement on \"{}\": no path (_path) to place it on",
                       gameObject().name());
    return;
  }
  // On a 100 m path a _distance of 10 becomes 90 with _fromEnd.
  const float d = _fromEnd ? path->length() - _distance : _distance;
  PathPose pose = poseAlongPath(*path, d, _offset, _height);
  if (_flat) pose.position.y = transform().position().y + _height;
  transform().setPosition(pose.position);
  if (_alignToPath) transform().setRotation(pose.rotation);
}

void PathRow::reflect(engine::TypeBuilder<PathRow>& t) {
  t.field("_path", &PathRow::_path)
      .field("_template", &PathRow::_template)
      .field("_startDistance", &PathRow::_startDistance)
      .field("_count", &PathRow::_count)
      .field("_spacing", &PathRow::_spacing)
      .field("_offset", &PathRow::_offset)
      .field("_offsetShift", &PathRow::_offsetShift)
      .field("_arcOffset", &PathRow::_arcOffset)
      .field("_arcHeight", &PathRow::_arcHeight)
      .field("_zigzag", &PathRow::_zigzag)
      .field("_flat", &PathRow::_flat)
      .field("_height", &PathRow::_height);
}

void PathRow::awake() {
  const engine::BezierPath* path = _path.get();
  if (!path || !_template) {
    engine::Log::error("PathRow on \"{}\": needs a path (_path) and a template (_template)",
                       gameObject().name());
    return;
  }
  for (int i = 0; i < _count; ++i) {
    // Runs from 0 at the first copy to 1 at the last. A single copy gets 0, which avoids dividing
    // by zero and leaves it without shift or bulge.
    const float t = _count > 1 ? static_cast<float>(i) / static_cast<float>(_count - 1) : 0.0f;
    const float bulge = std::sin(glm::pi<float>() * t);
    const float weave = i % 2 == 0 ? _zigzag : -_zigzag;
    // For the middle of five copies t is 0.5 and bulge is 1, so with _offset 0, _offsetShift 4,
    // _arcOffset 1 and no zigzag it stands 3 to the right.
    const float offset = _offset + _offsetShift * t + _arcOffset * bulge + weave;
    const float height = _height + _arcHeight * bulge;
    // Distances past the path's end are clamped to it: on a 40 m path, a start of 30 and a spacing
    // of 5 put the third copy and those after it at 40.
    PathPose pose =
        poseAlongPath(*path, _startDistance + _spacing * static_cast<float>(i), offset, height);
    // The local height is used, not _height, so that a flat row keeps its upward arc.
    if (_flat) pose.position.y = transform().position().y + height;
    engine::GameObject* copy =
        engine::instantiate(*_template, pose.position, pose.rotation, &transform());
    // A copy that could not be made leaves a gap in the numbered names and is not counted in
    // _spawned.
    if (!copy) continue;
    copy->setName(gameObject().name() + "_" + std::to_string(i));
    ++_spawned;
  }
}

void PathSection::reflect(engine::TypeBuilder<PathSection>& t) {
  t.field("_source", &PathSection::_source)
      .field("_from", &PathSection::_from)
      .field("_to", &PathSection::_to)
      .field("_toFromEnd", &PathSection::_toFromEnd)
      .field("_step", &PathSection::_step)
      .operation("cut", &PathSection::cut);
}

void PathSection::awake() { cut(); }

bool PathSection::cut() {
  engine::BezierPath* own = gameObject().getComponent<engine::BezierPath>();
  const engine::BezierPath* source = _source.get();
  const std::string& name = gameObject().name();
  if (!own || !source || own == source) {
    engine::Log::error(
        "PathSection on \"{}\": needs a BezierPath of its own and another to cut "
        "from (_source)",
        name);
    return false;
  }
  const float length = source->length();
  const float from = std::clamp(_from, 0.0f, length);
  // On a 100 m source, _from 20 and _to 10 with _toFromEnd give the stretch from 20 to 90.
  const float to = std::clamp(_toFromEnd ? length - _to : _to, 0.0f, length);
  // Shorter than this, the road built on it has no section to speak of.
  constexpr float kShortest = 0.5f;
  // Checked after clamping, so a stretch wholly beyond the source's end is caught as well. The
  // object's own path has not been touched yet and keeps its shape.
  if (to - from < kShortest) {
    engine::Log::error(
        "PathSection on \"{}\": the stretch from {:.2f} to {:.2f} of a {:.2f} m path is "
        "empty or reversed",
        name, from, to, length);
    return false;
  }
  // The lower bound keeps a zero or negative _step out of the division below.
  const float step = std::max(_step, 0.1f);
  // Rounding up keeps the anchors no further apart than the step: 7 m with a step of 2 gives four
  // pieces of 1.75 m and so five anchors.
  const int pieces = std::max(1, static_cast<int>(std::ceil((to - from) / step)));
  std::vector<engine::Vector3> anchors;
  anchors.reserve(static_cast<size_t>(pieces) + 1);
  const auto stop = engine::EndOfPathInstruction::Stop;
  for (int i = 0; i <= pieces; ++i) {
    const float d = from + (to - from) * static_cast<float>(i) / static_cast<float>(pieces);
    // The sampled point is in world space and the anchors are local to this object, so the section
    // lies on its source wherever the object itself is placed.
    anchors.push_back(transform().inverseTransformPoint(source->pointAtDistance(d, stop)));
  }
  return own->fromPoints(anchors, false);
}

}  // namespace game
