// SPDX-License-Identifier: MIT
// Procedural meshes in the sizes a level designer expects of built-in shapes: a unit cube,
// a sphere of diameter 1, a cylinder and a capsule of height 2 and diameter 1 along Y, a
// 10 × 10 plane facing +Y, a unit quad facing -Z (towards a camera looking along +Z) and a
// torus lying in the XZ plane around the Y axis (a hoop) and a cut gem standing on its point
// along Y. All are centred on the origin and flat-shaded unless told otherwise.
#pragma once

#include <memory>

#include "engine/render/mesh.hpp"

namespace engine {

class MeshFactory {
 public:
  static std::shared_ptr<Mesh> cube(float size = 1.0f, Shading shading = Shading::Flat);
  static std::shared_ptr<Mesh> sphere(float radius = 0.5f, int longitudeSegments = 24,
                                      int latitudeSegments = 16, Shading shading = Shading::Flat);
  static std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24,
                                        Shading shading = Shading::Flat);
  // `height` is the whole length, caps included.
  static std::shared_ptr<Mesh> capsule(float radius = 0.5f, float height = 2.0f, int segments = 24,
                                       int capRings = 8, Shading shading = Shading::Flat);
  static std::shared_ptr<Mesh> plane(float size = 10.0f, int subdivisions = 10,
                                     Shading shading = Shading::Flat);
  static std::shared_ptr<Mesh> quad(float size = 1.0f, Shading shading = Shading::Flat);
  // The quad with its vertex alpha running from 1 along the bottom edge to 0 along the top:
  // a haze band that fades into what lies behind it (a fog wall at the horizon).
  static std::shared_ptr<Mesh> fadeQuad(float size = 1.0f, Shading shading = Shading::Flat);
  // Points of the tube's centre circle lie at `majorRadius` from the Y axis; the surface
  // at majorRadius ± minorRadius.
  static std::shared_ptr<Mesh> torus(float majorRadius = 0.5f, float minorRadius = 0.1f,
                                     int majorSegments = 32, int minorSegments = 12,
                                     Shading shading = Shading::Flat);
  // A brilliant-cut stone of height 1 and girdle diameter 1: a flat table on top, a crown of
  // triangular facets down to the girdle, and a pavilion narrowing to the point at the bottom.
  // Every facet has its own vertices so that each one catches the light on its own.
  static std::shared_ptr<Mesh> gem(int facets = 8);
};

}  // namespace engine
