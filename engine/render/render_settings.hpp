// SPDX-License-Identifier: MIT
// Scene-wide look: fog, ambient light, the sky material, the sun and how far shadows reach.
// A level file sets them through a SceneRenderSettings component; level code then writes
// the fog colour and distances; the shop switches the fog off while it is shown.
#pragma once

#include <memory>

#include "engine/math/color.hpp"
#include "engine/render/material.hpp"

namespace engine {

class Light;

enum class FogMode {
  Linear,              // from the start distance (none) to the end distance (full)
  Exponential,         // 1 - e^(-density · d)
  ExponentialSquared,  // 1 - e^(-(density · d)²)
};

enum class AmbientMode {
  Flat,      // ambientLight from every side
  Gradient,  // the sky colour from above, ambientLight from the sides, the ground colour from below
};

class RenderSettings {
 public:
  static bool fog();
  static void setFog(bool on);
  static FogMode fogMode();
  static void setFogMode(FogMode mode);
  static const Color& fogColor();
  static void setFogColor(const Color& c);
  // World units from the camera: no fog nearer than the start, full fog from the end on.
  static float fogStartDistance();
  static void setFogStartDistance(float d);
  static float fogEndDistance();
  static void setFogEndDistance(float d);
  // Per world unit, for the exponential modes.
  static float fogDensity();
  static void setFogDensity(float d);
  static const Color& ambientLight();
  static void setAmbientLight(const Color& c);
  static AmbientMode ambientMode();
  static void setAmbientMode(AmbientMode mode);
  static const Color& ambientSkyColor();
  static void setAmbientSkyColor(const Color& c);
  static const Color& ambientGroundColor();
  static void setAmbientGroundColor(const Color& c);
  // The ambient light a surface facing `normal` (unit length) receives.
  static Color ambientFor(const Vector3& normal);
  // A MaterialType::Sky material; null draws the cameras' background colour instead.
  static const std::shared_ptr<Material>& skybox();
  static void setSkybox(std::shared_ptr<Material> m);
  // The light that lights the scene and casts its shadows; null (or a disabled light) falls
  // back to the first enabled light.
  static Light* sun();
  static void setSun(Light* light);
  // Shadows are drawn over this stretch of the view from the camera, in world units, and
  // fade out towards its end; 0 or less draws none.
  static float shadowDistance();
  static void setShadowDistance(float d);

  // The defaults again (tests, and a fresh scene set-up).
  static void reset();
  // How much of the fog colour covers a surface `distance` away: 0 (none) to 1 (all).
  static float fogFactor(float distance);
};

}  // namespace engine
