// SPDX-License-Identifier: MIT
// Scene-wide look: linear fog, ambient light and the sky material. Level code writes these
// (fog colour and distances, sky colours); the shop switches the fog off while it is shown.
#pragma once

#include <memory>

#include "engine/render/color.hpp"
#include "engine/render/material.hpp"

namespace engine {

class RenderSettings {
 public:
  static bool fog();
  static void setFog(bool on);
  static const Color& fogColor();
  static void setFogColor(const Color& c);
  // World units from the camera: no fog nearer than the start, full fog from the end on.
  static float fogStartDistance();
  static void setFogStartDistance(float d);
  static float fogEndDistance();
  static void setFogEndDistance(float d);
  static const Color& ambientLight();
  static void setAmbientLight(const Color& c);
  // A MaterialType::Sky material; null draws the cameras' background colour instead.
  static const std::shared_ptr<Material>& skybox();
  static void setSkybox(std::shared_ptr<Material> m);

  // The defaults again (tests, and a fresh scene set-up).
  static void reset();
  // How much of the fog colour covers a surface `distance` away: 0 (none) to 1 (all).
  static float fogFactor(float distance);
};

}  // namespace engine
