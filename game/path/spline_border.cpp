// SPDX-License-Identifier: MIT
#include "game/path/spline_border.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/path/bezier_path.hpp"
#include "engine/path/road_mesh_generator.hpp"
#include "game/path/spline.hpp"
#include "game/utility/utility_methods.hpp"

namespace game {

namespace {
// The normal at time 1 is estimated from one side only, and on a path that ends in a turn
// it points off; the last anchor takes the one just before.
constexpr float kLastNormalTime = 0.99f;
}  // namespace

// Builds the border strip once, in `awake`: the parts are found and checked, the strip's own path
// is laid beside the track and its mesh built, and the quad is moved to the same side. The steps
// share state and must keep their order, since the side's sign comes from the first, the offset
// from the second, and the quad's placing reads both.
void SplineBorder::reflect(engine::TypeBuilder<SplineBorder>& t) {
  t.field("_removeComponentsAfter", &SplineBorder::_removeComponentsAfter)
      .field("_borderType", &SplineBorder::_borderType)
      .field("_quad", &SplineBorder::_quad)
      .field("_roadMeshRenderer", &SplineBorder::_roadMeshRenderer)
      .field("_localOffset", &SplineBorder::_localOffset);
}

float splineBorderSign(SplineBorderType type) {
  return type == SplineBorderType::Left ? -1.0f : 1.0f;
}

std::vector<engine::Vector3> splineBorderPoints(const engine::BezierPath& track,
                                                const engine::Transform& border, float offset,
                                                float sign, const engine::Vector3& localOffset) {
  // Only x is mirrored. With offset 4, sign −1, `localOffset` (0.5, 0.1, 0) and a normal of (1, 0,
  // 0) in the border's space, an anchor moves by (−4.5, 0.1, 0).
  const engine::Vector3 extra(sign * localOffset.x, localOffset.y, localOffset.z);
  std::vector<engine::Vector3> points;
  points.reserve(static_cast<size_t>(track.numAnchors()));
  for (int k = 0; k < track.numAnchors(); ++k) {
    // Anchors are every third point of the path (0, 3, 6 and so on), with the control points
    // between them.
    const engine::Vector3 world = track.transform().transformPoint(track.point(3 * k));
    float t = track.closestTime(world);
    // Only the time for the normal is pulled back; the point pushed out is still the last anchor
    // itself.
    if (t >= 1.0f) t = kLastNormalTime;
    // The normal is a world direction: brought into the border's space with the point, so
    // that a turned border object still pushes its line out across the road.
    const engine::Vector3 n = border.inverseTransformDirection(track.normalAtTime(t));
    points.push_back(border.inverseTransformPoint(world) + n * offset * sign + extra);
  }
  return points;
}

void SplineBorder::awake() {
  if (!initializeComponents()) return;
  buildBorder();
  placeQuad();
  // This has to stay last: the build writes to both components, and nothing in the class reads
  // them afterwards.
  if (_removeComponentsAfter) {
    UtilityMethods::destroyComponent(_roadMeshBuilder.get());
    UtilityMethods::destroyComponent(_pathSource.get());
  }
}

bool SplineBorder::initializeComponents() {
  _spline = getComponentInParent<Spline>(true);
  _pathSource = getComponent<engine::BezierPath>();
  _roadMeshBuilder = getComponent<engine::RoadMeshGenerator>();
  _borderTypeSign = splineBorderSign(_borderType);
  // The order of the tests matters: each pointer is checked before a later test goes through it,
  // and only the first failure is reported.
  const char* missing = !_spline                      ? "no Spline on it or above it"
                        : !_spline->Path()            ? "its Spline has no path"
                        : !_pathSource                ? "no BezierPath of its own"
                        : !_roadMeshBuilder           ? "no RoadMeshGenerator of its own"
                        : !_spline->RoadMeshBuilder() ? "its Spline's road has no RoadMeshGenerator"
                                                      : nullptr;
  if (missing) {
    engine::Log::error("SplineBorder on \"{}\": {}; the border is not built", gameObject().name(),
                       missing);
    return false;
  }
  // One build, after the new path is in; not one per anchor written.
  _roadMeshBuilder->setAutoUpdate(false);
  return true;
}

void SplineBorder::buildBorder() {
  const engine::BezierPath& track = *_spline->Path();
  _borderOffset = _spline->RoadMeshBuilder()->roadWidth();
  const std::vector<engine::Vector3> points =
      splineBorderPoints(track, transform(), _borderOffset, _borderTypeSign, _localOffset);
  engine::BezierPath& own = *_pathSource;
  // Set before the points go in, so that the border's path is made with the track's control
  // length.
  own.setAutoControlLength(track.autoControlLength());
  // On failure the mesh is not rebuilt and its renderer is not switched on, but `_borderOffset` is
  // already set for `placeQuad`.
  if (!own.fromPoints(points, false)) {
    engine::Log::error("SplineBorder on \"{}\": the track has fewer than two anchors",
                       gameObject().name());
    return;
  }
  _roadMeshBuilder->setPath(&own);
  _roadMeshBuilder->rebuild();
  if (engine::Transform* shown = _roadMeshRenderer.get()) shown->gameObject().setActive(true);
}

void SplineBorder::placeQuad() {
  engine::Transform* quad = _quad.get();
  if (!quad) return;
  const engine::BezierPath& track = *_spline->Path();
  const engine::Vector3 m = track.normalAtTime(0.0f);
  const engine::Vector3 extra(_borderTypeSign * _localOffset.x, _localOffset.y, _localOffset.z);
  // The shift is added to the position the quad already has, so a second call would move it out
  // again.
  quad->setLocalPosition(quad->localPosition() + m * _borderOffset * _borderTypeSign + extra);
  quad->setLocalRotation(startQuadRotation(track));
  quad->gameObject().setActive(true);
}

}  // namespace game
