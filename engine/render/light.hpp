// SPDX-License-Identifier: MIT
// A directional light shining along its transform's forward (+Z). RenderSettings' sun, else
// the first enabled light, lights the scene and casts its shadows; ambient light comes from
// RenderSettings.
#pragma once

#include "engine/core/component.hpp"
#include "engine/math/color.hpp"
#include "engine/math/math.hpp"

namespace engine {

enum class LightType { Directional };

enum class LightShadows {
  None,
  Hard,  // one shadow-map tap: crisp, aliased edges
  Soft,  // filtered over several taps
};

class Light final : public Component {
 public:
  std::string typeName() const override { return "Light"; }

  LightType type() const { return LightType::Directional; }
  const Color& color() const { return _color; }
  void setColor(const Color& c) { _color = c; }
  float intensity() const { return _intensity; }
  void setIntensity(float v) { _intensity = v; }
  // Where the light travels, unit length.
  Vector3 direction() const;
  LightShadows shadows() const { return _shadows; }
  void setShadows(LightShadows s) { _shadows = s; }
  // How much of the light a shadow takes away: 0 none, 1 all of the direct light (ambient
  // light still shows, so a shadow is never black).
  float shadowStrength() const { return _shadowStrength; }
  void setShadowStrength(float v) { _shadowStrength = clamp01(v); }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  Color _color{1.0f, 0.96f, 0.84f, 1.0f};
  float _intensity = 1.0f;
  LightShadows _shadows = LightShadows::Soft;
  float _shadowStrength = 0.8f;
};

}  // namespace engine
