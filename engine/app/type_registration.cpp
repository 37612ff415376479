// SPDX-License-Identifier: MIT
#include "engine/app/type_registration.hpp"

#include <memory>

#include "engine/anim/anim_registration.hpp"
#include "engine/audio/audio_registration.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/resources.hpp"
#include "engine/movement/movement_registration.hpp"
#include "engine/path/path_registration.hpp"
#include "engine/physics/physics_registration.hpp"
#include "engine/platform/platform_config.hpp"
#include "engine/render/render_registration.hpp"
#include "engine/ui/ui_registration.hpp"

namespace engine {

// Runs each subsystem's registration, then adds a loader for the platform config asset. The loader
// is only stored here; when called with a path it reads the text, checks its size and parses it,
// and a null result means failure.
void registerEngineTypes() {
  registerPhysicsTypes();
  registerRenderTypes();
  registerUiTypes();
  registerAnimationTypes();
  registerPathTypes();
  registerMovementTypes();
  registerAudioTypes();
  // Read by the program at start-up; registered so that --validate checks it too.
  AssetLoaders::registerLoader<PlatformConfig>(
      "platform config",
      [](const std::string& path, std::string& error) -> std::shared_ptr<PlatformConfig> {
        std::string text;
        if (!Resources::readText(path, text, error)) return nullptr;
        const std::string file = Resources::displayName(path);
        // Checked before parsing, so the parser is not handed more than kMaxFileBytes; a file of
        // exactly that size passes.
        if (text.size() > PlatformConfig::kMaxFileBytes) {
          error =
              file + ": larger than " + std::to_string(PlatformConfig::kMaxFileBytes) + " bytes";
          return nullptr;
        }
        auto config = PlatformConfig::parse(text, error, file);
        // An empty parse result becomes null, like the failures above; otherwise the config is
        // copied into shared ownership.
        return config ? std::make_shared<PlatformConfig>(*config) : nullptr;
      },
      "config");
}

}  // namespace engine
