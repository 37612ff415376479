// SPDX-License-Identifier: MIT
// Drag tuning shared by every SplineInput that names it: a JSON file under
// assets/input_settings/, so that designers retune all such sources in one place.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace game {

// File keys are the member names; a key left out keeps its default, an unknown key or a
// value of the wrong type refuses the file.
struct PlayerInputSettings {
  bool AutoForwardMovement = true;
  float MaxInputDelta = 0.0175f;
  float InputMultiplier = 100.0f;
  float MinDeltaStrengthPhone = 15.0f;
  float MaxDeltaStrengthPhone = 15.0f;
  float ClampOffset = 3.0f;

  // `display` names the file in messages. Null with a reason on bad content.
  static std::shared_ptr<PlayerInputSettings> parse(const std::string& text,
                                                    const std::string& display, std::string& error);
  // `path` as written in a scene ("input_settings/default"), cached.
  static std::shared_ptr<PlayerInputSettings> load(const std::string& path, std::string& error);
  static void clearCache();
  static void registerLoader();

 private:
  static std::shared_ptr<PlayerInputSettings> fromDocument(const nlohmann::json& doc,
                                                           const std::string& display,
                                                           std::string& error);
};

}  // namespace game
