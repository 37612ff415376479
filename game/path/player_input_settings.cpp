// SPDX-License-Identifier: MIT
// Reading the shared drag tuning files.
#include "game/path/player_input_settings.hpp"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/data/asset_ref.hpp"
#include "engine/data/json_document.hpp"
#include "engine/data/resources.hpp"

namespace game {

using Json = nlohmann::json;

namespace {

// Turns a JSON object into drag settings, either from text through parse or from an asset path
// through load, which hands the resource loader the same fromDocument check. Each key is matched
// to one member and its value is type-checked, floats through readFloat, which writes its target
// only on success. Limits are tested once the keys are read. The first problem fills the error
// text and gives null, so a caller gets a complete object or none.
bool readFloat(const Json& value, const std::string& where, const char* key, float& out,
               std::string& error) {
  if (!value.is_number()) {
    error = fmt::format("{}: \"{}\": expected a number", where, key);
    return false;
  }
  const double v = value.get<double>();
  if (!std::isfinite(v)) {
    error = fmt::format("{}: \"{}\": not a finite number", where, key);
    return false;
  }
  out = static_cast<float>(v);
  return true;
}

}  // namespace

std::shared_ptr<PlayerInputSettings> PlayerInputSettings::parse(const std::string& text,
                                                                const std::string& display,
                                                                std::string& error) {
  Json doc;
  if (!engine::parseJsonDocument(text, display, doc, error)) return nullptr;
  return fromDocument(doc, display, error);
}

std::shared_ptr<PlayerInputSettings> PlayerInputSettings::fromDocument(const nlohmann::json& doc,
                                                                       const std::string& display,
                                                                       std::string& error) {
  if (!doc.is_object()) {
    error = display + ": expected an object of settings";
    return nullptr;
  }
  // Starts with the member defaults, so an empty object {} gives valid settings: 0.0175 for
  // MaxInputDelta and 3 for ClampOffset pass the checks at the end.
  auto settings = std::make_shared<PlayerInputSettings>();
  for (const auto& [key, value] : doc.items()) {
    if (key == "AutoForwardMovement") {
      if (!value.is_boolean()) {
        error = fmt::format("{}: \"{}\": expected true or false", display, key);
        return nullptr;
      }
      settings->AutoForwardMovement = value.get<bool>();
      continue;
    }
    // Picks the member to write by key, so one read and one set of messages serve all five floats.
    // A new float setting needs a line here, or its key is refused below.
    float* target = key == "MaxInputDelta"           ? &settings->MaxInputDelta
                    : key == "InputMultiplier"       ? &settings->InputMultiplier
                    : key == "MinDeltaStrengthPhone" ? &settings->MinDeltaStrengthPhone
                    : key == "MaxDeltaStrengthPhone" ? &settings->MaxDeltaStrengthPhone
                    : key == "ClampOffset"           ? &settings->ClampOffset
                                                     : nullptr;
    if (!target) {
      error = fmt::format("{}: unknown setting \"{}\"", display, key);
      return nullptr;
    }
    if (!readFloat(value, display, key.c_str(), *target, error)) return nullptr;
  }
  // A zero limit would make every drag an empty range; negative values flip the clamps.
  if (settings->MaxInputDelta <= 0.0f) {
    error = display + ": \"MaxInputDelta\" must be above 0";
    return nullptr;
  }
  // Zero is allowed here, unlike for MaxInputDelta: only values below 0 are refused.
  if (settings->ClampOffset < 0.0f) {
    error = display + ": \"ClampOffset\" must not be negative";
    return nullptr;
  }
  return settings;
}

std::shared_ptr<PlayerInputSettings> PlayerInputSettings::load(const std::string& path,
                                                               std::string& error) {
  return engine::Resources::loadAsset<PlayerInputSettings, Json>(path, error, &fromDocument);
}

void PlayerInputSettings::clearCache() { engine::Resources::clearCache<PlayerInputSettings>(); }

void PlayerInputSettings::registerLoader() {
  // The registered loader goes through load, so assets requested by type get the same checks as
  // direct calls.
  engine::AssetLoaders::registerLoader<PlayerInputSettings>(
      "input settings",
      [](const std::string& path, std::string& error) { return load(path, error); },
      "input_settings");
}

}  // namespace game
