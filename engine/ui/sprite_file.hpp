// SPDX-License-Identifier: MIT
// Sprites as asset files: a PNG, or a picture described as shapes (rounded rectangles,
// circles, rings, polygons, lines) that SpritePainter paints when the file loads, so an
// icon stays crisp at whatever size the designer draws it. Fields of type
// AssetRef<Sprite> name either by their path under assets/.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/ui/sprite.hpp"

namespace engine {

class SpriteFile {
 public:
  // The largest side a painted sprite may ask for, in pixels.
  static constexpr int kMaxSide = 1024;

  // Cached per path like every asset; null with a reason naming the file and the place.
  static std::shared_ptr<Sprite> load(const std::string& path, std::string& error);
  // A painted sprite from its document; `file` names it in messages.
  static std::shared_ptr<Sprite> fromDocument(const nlohmann::json& doc, const std::string& file,
                                              std::string& error);
  static void registerLoader();
};

}  // namespace engine
