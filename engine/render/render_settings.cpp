// SPDX-License-Identifier: MIT
// Storage of the scene-wide render settings.
#include "engine/render/render_settings.hpp"

namespace engine {

namespace {
struct Settings {
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  float fogStart = 0.0f;
  float fogEnd = 300.0f;
  Color ambient{0.4f, 0.4f, 0.4f, 1.0f};
  std::shared_ptr<Material> skybox;
};
Settings& s() {
  static Settings settings;
  return settings;
}
}  // namespace

bool RenderSettings::fog() { return s().fog; }
void RenderSettings::setFog(bool on) { s().fog = on; }
const Color& RenderSettings::fogColor() { return s().fogColor; }
void RenderSettings::setFogColor(const Color& c) { s().fogColor = c; }
float RenderSettings::fogStartDistance() { return s().fogStart; }
void RenderSettings::setFogStartDistance(float d) { s().fogStart = d; }
float RenderSettings::fogEndDistance() { return s().fogEnd; }
void RenderSettings::setFogEndDistance(float d) { s().fogEnd = d; }
const Color& RenderSettings::ambientLight() { return s().ambient; }
void RenderSettings::setAmbientLight(const Color& c) { s().ambient = c; }
const std::shared_ptr<Material>& RenderSettings::skybox() { return s().skybox; }
void RenderSettings::setSkybox(std::shared_ptr<Material> m) { s().skybox = std::move(m); }
void RenderSettings::reset() { s() = Settings{}; }

float RenderSettings::fogFactor(float distance) {
  if (!s().fog) return 0.0f;
  float span = s().fogEnd - s().fogStart;
  // Start and end together make a hard edge at that distance.
  if (span <= 1e-6f) return distance >= s().fogEnd ? 1.0f : 0.0f;
  return clamp01((distance - s().fogStart) / span);
}

}  // namespace engine
