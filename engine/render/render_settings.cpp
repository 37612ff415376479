// SPDX-License-Identifier: MIT
// Storage of the scene-wide render settings.
#include "engine/render/render_settings.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/object.hpp"
#include "engine/render/light.hpp"

namespace engine {

namespace {
// Keeps one process-wide set of look settings behind RenderSettings' static functions and works
// out from it how much fog covers a surface and what ambient light it receives. Setters write
// straight into the shared instance, so a change counts from the next call to fogFactor or
// ambientFor. The colour and skybox getters return references into that same instance, so a
// reference someone holds also sees later writes, including those of reset().
struct Settings {
  bool fog = false;
  FogMode fogMode = FogMode::Linear;
  Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  float fogStart = 0.0f;
  float fogEnd = 300.0f;
  float fogDensity = 0.01f;
  Color ambient{0.4f, 0.4f, 0.4f, 1.0f};
  AmbientMode ambientMode = AmbientMode::Flat;
  Color ambientSky{0.5f, 0.5f, 0.55f, 1.0f};
  Color ambientGround{0.3f, 0.3f, 0.3f, 1.0f};
  std::shared_ptr<Material> skybox;
  // A handle, not a pointer: the sun goes with its scene, the settings stay.
  Ref<Light> sun;
  float shadowDistance = 60.0f;
};
// Built on the first call, so code that runs during another file's static initialization can
// already use it.
Settings& s() {
  static Settings settings;
  return settings;
}
}  // namespace

bool RenderSettings::fog() { return s().fog; }
void RenderSettings::setFog(bool on) { s().fog = on; }
FogMode RenderSettings::fogMode() { return s().fogMode; }
void RenderSettings::setFogMode(FogMode mode) { s().fogMode = mode; }
const Color& RenderSettings::fogColor() { return s().fogColor; }
void RenderSettings::setFogColor(const Color& c) { s().fogColor = c; }
float RenderSettings::fogStartDistance() { return s().fogStart; }
void RenderSettings::setFogStartDistance(float d) { s().fogStart = d; }
float RenderSettings::fogEndDistance() { return s().fogEnd; }
void RenderSettings::setFogEndDistance(float d) { s().fogEnd = d; }
float RenderSettings::fogDensity() { return s().fogDensity; }
// A negative density would turn the Exponential result negative: -0.01 at distance 100 gives 1 -
// e^1, about -1.72.
void RenderSettings::setFogDensity(float d) { s().fogDensity = std::max(d, 0.0f); }
const Color& RenderSettings::ambientLight() { return s().ambient; }
void RenderSettings::setAmbientLight(const Color& c) { s().ambient = c; }
AmbientMode RenderSettings::ambientMode() { return s().ambientMode; }
void RenderSettings::setAmbientMode(AmbientMode mode) { s().ambientMode = mode; }
const Color& RenderSettings::ambientSkyColor() { return s().ambientSky; }
void RenderSettings::setAmbientSkyColor(const Color& c) { s().ambientSky = c; }
const Color& RenderSettings::ambientGroundColor() { return s().ambientGround; }
void RenderSettings::setAmbientGroundColor(const Color& c) { s().ambientGround = c; }

// Only the normal's height counts. In Gradient mode y = 1 gives the sky colour, 0 the ambient
// colour and -1 the ground colour; with the default colours, y = 0.5 gives a red of 0.4 + 0.5 ·
// (0.5 - 0.4) = 0.45.
Color RenderSettings::ambientFor(const Vector3& normal) {
  if (s().ambientMode == AmbientMode::Flat) return s().ambient;
  // A normal a little longer than 1 through rounding would otherwise push the mix past its end
  // colour.
  const float y = std::clamp(normal.y, -1.0f, 1.0f);
  return y >= 0 ? glm::mix(s().ambient, s().ambientSky, y)
                : glm::mix(s().ambient, s().ambientGround, -y);
}
const std::shared_ptr<Material>& RenderSettings::skybox() { return s().skybox; }
void RenderSettings::setSkybox(std::shared_ptr<Material> m) { s().skybox = std::move(m); }
Light* RenderSettings::sun() { return s().sun.get(); }
void RenderSettings::setSun(Light* light) { s().sun = light; }
float RenderSettings::shadowDistance() { return s().shadowDistance; }
void RenderSettings::setShadowDistance(float d) { s().shadowDistance = d; }
// Assigning over the instance also lets go of the skybox material and the sun, while references
// handed out earlier stay valid.
void RenderSettings::reset() { s() = Settings{}; }

float RenderSettings::fogFactor(float distance) {
  if (!s().fog) return 0.0f;
  // Keeps the exponential modes from going below 0.
  distance = std::max(distance, 0.0f);
  switch (s().fogMode) {
    case FogMode::Exponential:
      return 1.0f - std::exp(-s().fogDensity * distance);
    case FogMode::ExponentialSquared: {
      // Thinner than Exponential while k is below 1 and thicker beyond: k = 0.5 gives about 0.22
      // here against 0.39 there.
      float k = s().fogDensity * distance;
      return 1.0f - std::exp(-k * k);
    }
    case FogMode::Linear:
      break;
  }
  float span = s().fogEnd - s().fogStart;
  // Start and end together make a hard edge at that distance.
  if (span <= 1e-6f) return distance >= s().fogEnd ? 1.0f : 0.0f;
  // With start 40 and end 200, distance 80 gives 40 / 160 = 0.25; anything nearer than 40 comes
  // out negative and is clamped to 0.
  return clamp01((distance - s().fogStart) / span);
}

}  // namespace engine
