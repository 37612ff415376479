// SPDX-License-Identifier: MIT
// Directional light registration.
#include "engine/render/light.hpp"

#include "engine/core/game_object.hpp"
#include "engine/render/render_world.hpp"

namespace engine {

// Keeps the light in RenderWorld's list of lights between onEnable and onDisable, and works out
// its direction from the transform on each call.
Vector3 Light::direction() const { return glm::normalize(transform().forward()); }

void Light::onEnable() { detail::RenderWorld::add(detail::RenderWorld::lights(), this); }

void Light::onDisable() { detail::RenderWorld::remove(detail::RenderWorld::lights(), this); }

}  // namespace engine
