// SPDX-License-Identifier: MIT
#include "engine/render/scene_render_settings.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace engine {

// Copies a level component's fields into the global RenderSettings, once from awake() and again on
// each apply(), overwriting what was set in between; the skybox alone is written only when it is
// set and of the right type.
void SceneRenderSettings::awake() { apply(); }

void SceneRenderSettings::apply() {
  RenderSettings::setFog(_fog);
  RenderSettings::setFogMode(_fogMode);
  RenderSettings::setFogColor(_fogColor);
  RenderSettings::setFogStartDistance(_fogStartDistance);
  RenderSettings::setFogEndDistance(_fogEndDistance);
  RenderSettings::setFogDensity(_fogDensity);
  RenderSettings::setAmbientLight(_ambientLight);
  RenderSettings::setAmbientMode(_ambientMode);
  RenderSettings::setAmbientSkyColor(_ambientSkyColor);
  RenderSettings::setAmbientGroundColor(_ambientGroundColor);
  // Written even when unset, so a sun chosen earlier does not carry over.
  RenderSettings::setSun(_sun.get());
  RenderSettings::setShadowDistance(_shadowDistance);
  if (const auto& sky = _skybox.shared()) {
    if (sky->type() == MaterialType::Sky) {
      RenderSettings::setSkybox(sky);
    } else {
      Log::warn("{}: SceneRenderSettings: \"{}\" is not a sky material; the sky is unchanged",
                gameObject().name(), sky->name());
    }
  }
}

}  // namespace engine
