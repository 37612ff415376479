// SPDX-License-Identifier: MIT
#include "game/path/path_placement.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefab.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/path/bezier_path.hpp"

namespace game {

PathPose poseAlongPath(const engine::BezierPath& path, float distance, float offset, float height) {
  const float d = std::clamp(distance, 0.0f, path.length());
  const auto stop = engine::EndOfPathInstruction::Stop;
  engine::Vector3 forward = path.directionAtDistance(d, stop);
  forward.y = 0;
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
  const float d = _fromEnd ? path->length() - _distance : _distance;
  const PathPose pose = poseAlongPath(*path, d, _offset, _height);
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
    const float t = _count > 1 ? static_cast<float>(i) / static_cast<float>(_count - 1) : 0.0f;
    const float bulge = std::sin(glm::pi<float>() * t);
    const float offset = _offset + _offsetShift * t + _arcOffset * bulge;
    const float height = _height + _arcHeight * bulge;
    const PathPose pose =
        poseAlongPath(*path, _startDistance + _spacing * static_cast<float>(i), offset, height);
    engine::GameObject* copy =
        engine::instantiate(*_template, pose.position, pose.rotation, &transform());
    if (!copy) continue;
    copy->setName(gameObject().name() + "_" + std::to_string(i));
    ++_spawned;
  }
}

}  // namespace game
