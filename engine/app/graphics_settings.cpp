// SPDX-License-Identifier: MIT
#include "engine/app/graphics_settings.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {

// Turns the words for drawing quality into the renderer's setting and reads the player's stored
// choice from a JSON file. The loader hands the stored string to the same parser as the --quality
// option, so both accept exactly the same two lower-case words.
std::optional<RenderQuality> parseQuality(std::string_view text) {
  if (text == "low") return RenderQuality::Low;
  if (text == "high") return RenderQuality::High;
  return std::nullopt;
}

GraphicsSettings loadGraphicsSettings(const std::string& path, std::string& error) {
  GraphicsSettings settings;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return settings;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = fmt::format("{}: cannot be read", path);
    return settings;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions turned off, bad syntax comes back as a discarded value and becomes a message.
  auto doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = fmt::format("{}: not a JSON object", path);
    return settings;
  }
  // Other keys belong to other settings (or a newer version); only ours are checked.
  if (auto it = doc.find("quality"); it != doc.end()) {
    auto q = it->is_string() ? parseQuality(it->get<std::string>()) : std::nullopt;
    if (!q) {
      std::string shown = it->dump();
      // 37 characters and three dots keep the quoted value at 40.
      if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
      error =
          fmt::format("{}: field \"quality\": expected \"low\" or \"high\", got {}", path, shown);
      return settings;
    }
    settings.quality = q;
  }
  return settings;
}

}  // namespace engine
