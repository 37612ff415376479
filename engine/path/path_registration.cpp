// SPDX-License-Identifier: MIT
// Registration of the path components and enums with the data layer.
#include "engine/path/path_registration.hpp"

#include "engine/data/type_registry.hpp"
#include "engine/path/bezier_path.hpp"
#include "engine/path/road_mesh_generator.hpp"

namespace engine {

// Ties scene names to the private members of the two path components, and enters those components
// and the enums they work with in the type registry. Each reflect function gives its builder pairs
// of a name and a member pointer, so the data layer reaches the members themselves and not the
// setters, with their checks and rebuilds. registerPathTypes is the entry point.
void BezierPath::reflect(TypeBuilder<BezierPath>& t) {
  t.field("_points", &BezierPath::_points)
      .field("_anchors", &BezierPath::_anchors)
      .field("_isClosed", &BezierPath::_isClosed)
      .field("_controlMode", &BezierPath::_controlMode)
      .field("_autoControlLength", &BezierPath::_autoControlLength)
      .field("_spacing", &BezierPath::_spacing)
      .field("_accuracy", &BezierPath::_accuracy);
}

void RoadMeshGenerator::reflect(TypeBuilder<RoadMeshGenerator>& t) {
  // These strings are the keys in scene data: changing one cuts off the scenes that use it, while
  // a member can be renamed freely. "rebuild" is bound as an operation to call, not as a stored
  // value.
  t.field("_path", &RoadMeshGenerator::_path)
      .field("_roadWidth", &RoadMeshGenerator::_roadWidth)
      .field("_thickness", &RoadMeshGenerator::_thickness)
      .field("_textureTiling", &RoadMeshGenerator::_textureTiling)
      .field("_sectionSpacing", &RoadMeshGenerator::_sectionSpacing)
      .field("_autoUpdate", &RoadMeshGenerator::_autoUpdate)
      .field("_meshHolder", &RoadMeshGenerator::_meshHolder)
      .operation("rebuild", &RoadMeshGenerator::rebuild);
}

void registerPathTypes() {
  registerEnum<EndOfPathInstruction>("EndOfPathInstruction",
                                     {{"Loop", EndOfPathInstruction::Loop},
                                      {"Reverse", EndOfPathInstruction::Reverse},
                                      {"Stop", EndOfPathInstruction::Stop}});
  registerEnum<ControlMode>("ControlMode",
                            {{"Automatic", ControlMode::Automatic}, {"Free", ControlMode::Free}});
  registerComponent<BezierPath>();
  registerComponent<RoadMeshGenerator>();
}

}  // namespace engine
