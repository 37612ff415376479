// SPDX-License-Identifier: MIT
// The look a scene file asks for: placed once in a level, it writes its fields into
// RenderSettings when the scene wakes, before any other component starts, so that level
// code that sets the fog colour and distances at its start still has the last word.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/math/color.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_settings.hpp"

namespace engine {

class SceneRenderSettings final : public Component {
 public:
  std::string typeName() const override { return "SceneRenderSettings"; }

  // Writes every field into RenderSettings (again); a sky that is not a sky material is
  // refused with a warning and the current sky kept.
  void apply();

 protected:
  void awake() override;

 private:
  friend void registerRenderTypes();

  bool _fog = true;
  FogMode _fogMode = FogMode::Linear;
  Color _fogColor{0.85f, 0.85f, 0.9f, 1.0f};
  float _fogStartDistance = 40.0f;
  float _fogEndDistance = 200.0f;
  float _fogDensity = 0.01f;
  Color _ambientLight{0.55f, 0.55f, 0.6f, 1.0f};
  AmbientMode _ambientMode = AmbientMode::Flat;
  Color _ambientSkyColor{0.6f, 0.62f, 0.7f, 1.0f};
  Color _ambientGroundColor{0.4f, 0.38f, 0.42f, 1.0f};
  // Unset keeps the sky already set.
  AssetRef<Material> _skybox;
  // Unset: the first enabled light is the sun.
  Ref<Light> _sun;
  float _shadowDistance = 60.0f;
};

}  // namespace engine
