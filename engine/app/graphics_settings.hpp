// SPDX-License-Identifier: MIT
// The player's drawing settings, kept in settings.json in the data directory so that a weak
// device can be set to low quality once: {"quality": "low"}.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/render/gl_renderer.hpp"

namespace engine {

// "low" or "high"; none for anything else.
std::optional<RenderQuality> parseQuality(std::string_view text);

struct GraphicsSettings {
  std::optional<RenderQuality> quality;
};

// An absent file gives the defaults and no error. A file that cannot be read or is malformed
// gives the defaults too, with `error` naming the file and the field; the file is left as it
// is (the player's other settings in it are not lost).
GraphicsSettings loadGraphicsSettings(const std::string& path, std::string& error);

}  // namespace engine
