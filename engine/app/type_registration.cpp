// SPDX-License-Identifier: MIT
#include "engine/app/type_registration.hpp"

#include "engine/anim/anim_registration.hpp"
#include "engine/audio/audio_registration.hpp"
#include "engine/movement/movement_registration.hpp"
#include "engine/path/path_registration.hpp"
#include "engine/physics/physics_registration.hpp"
#include "engine/render/render_registration.hpp"
#include "engine/ui/ui_registration.hpp"

namespace engine {

void registerEngineTypes() {
  registerPhysicsTypes();
  registerRenderTypes();
  registerUiTypes();
  registerAnimationTypes();
  registerPathTypes();
  registerMovementTypes();
  registerAudioTypes();
}

}  // namespace engine
