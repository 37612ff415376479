// SPDX-License-Identifier: MIT
// Sprites as asset files: a PNG, or a picture described as shapes (rounded rectangles,
// circles, rings, polygons, lines) that SpritePainter paints, so an icon stays crisp at
// whatever size the designer draws it. The file is checked when it loads; the painting
// waits until the picture's pixels are first read (a headless run never reads them), or,
// with setPaintAhead, starts at once beside the loading. Fields of type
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
  // On in a window: pictures loaded from then on are painted on threads of their own while
  // the scene goes on loading, and are ready by the frame that first draws them.
  static void setPaintAhead(bool ahead);
};

}  // namespace engine
