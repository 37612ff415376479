// SPDX-License-Identifier: MIT
// A border strip along one edge of a track's road: its own path, laid through the track's
// anchors pushed out to the road's edge, and its own road mesh built on it once at load.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"

namespace engine {
class BezierPath;
class RoadMeshGenerator;
class Transform;
}  // namespace engine

namespace game {

class Spline;

enum class SplineBorderType { Default = 0, Left = 1, Right = 2 };

// −1 for Left (against the path's normal, which points right), +1 otherwise.
float splineBorderSign(SplineBorderType type);

// The border line's anchors in `border`'s local space: each anchor of `track` moved along
// the track's normal by `offset` × `sign`, plus `localOffset` with its x mirrored to the
// border's side. The normal is taken at the anchor's nearest time on the track, but never
// at the very end (a path's last normal is a one-sided estimate).
std::vector<engine::Vector3> splineBorderPoints(const engine::BezierPath& track,
                                                const engine::Transform& border, float offset,
                                                float sign, const engine::Vector3& localOffset);

class SplineBorder : public engine::Component {
  HR_COMPONENT(SplineBorder)

 public:
  SplineBorderType BorderType() const { return _borderType; }
  float BorderOffset() const { return _borderOffset; }
  float BorderTypeSign() const { return _borderTypeSign; }
  Spline* Track() const { return _spline.get(); }

 protected:
  void awake() override;

 private:
  bool initializeComponents();
  void buildBorder();
  void placeQuad();

  bool _removeComponentsAfter = true;
  SplineBorderType _borderType = SplineBorderType::Default;
  engine::Ref<engine::Transform> _quad;
  engine::Ref<engine::Transform> _roadMeshRenderer;
  engine::Vector3 _localOffset{0, 0, 0};
  float _borderOffset = 0.0f;
  float _borderTypeSign = 1.0f;
  engine::Ref<engine::BezierPath> _pathSource;
  engine::Ref<engine::RoadMeshGenerator> _roadMeshBuilder;
  engine::Ref<Spline> _spline;
};

}  // namespace game
