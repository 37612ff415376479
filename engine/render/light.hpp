// SPDX-License-Identifier: MIT
// A directional light shining along its transform's forward (+Z). The first enabled light
// lights the scene; ambient light comes from RenderSettings.
#pragma once

#include "engine/core/component.hpp"
#include "engine/render/color.hpp"

namespace engine {

enum class LightType { Directional };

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

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  Color _color{1.0f, 0.96f, 0.84f, 1.0f};
  float _intensity = 1.0f;
};

}  // namespace engine
