// SPDX-License-Identifier: MIT
#include "engine/physics/physics_material.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/data/resources.hpp"

namespace engine {

std::shared_ptr<PhysicsMaterial> PhysicsMaterial::load(const std::string& path,
                                                       std::string& error) {
  return Resources::loadAsset<PhysicsMaterial>(
      path, error,
      [](const Json& doc, const std::string& file,
         std::string& why) -> std::shared_ptr<PhysicsMaterial> {
        if (!doc.is_object()) {
          why = fmt::format("{}: a physics material is an object", file);
          return nullptr;
        }
        auto m = std::make_shared<PhysicsMaterial>();
        for (const auto& [key, value] : doc.items()) {
          float* into = key == "friction"     ? &m->friction
                        : key == "bounciness" ? &m->bounciness
                                              : nullptr;
          if (!into) {
            why = fmt::format("{}: unknown field \"{}\" (known: friction, bounciness)", file, key);
            return nullptr;
          }
          // The type test must come first, because get<float> throws on a value such as a string.
          if (!value.is_number() || value.get<float>() < 0.0f) {
            why = fmt::format("{}: field \"{}\": expected a number of at least 0, got {}", file,
                              key, value.dump());
            return nullptr;
          }
          *into = value.get<float>();
        }
        return m;
      });
}

}  // namespace engine
