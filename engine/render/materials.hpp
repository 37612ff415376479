// SPDX-License-Identifier: MIT
// Material assets: JSON files under the assets folder, loaded by path through Resources so
// that every renderer naming the same file shares one Material. A file looks like
//   { "color": "#ff8800ff", "lit": true, "transparent": false }
// with optional "name", "type" ("standard" or "sky"), "emission", "doubleSided",
// "texture" (a PNG path under the assets folder), "colors" { "_Name": colour } and
// "floats" { "_Name": number }. Colours are "#rgb", "#rrggbb", "#rrggbbaa" or [r, g, b(, a)]
// in 0..1. Unknown fields are refused: they are usually a misspelt known one.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/material.hpp"

namespace engine {

class GameObject;

class Materials {
 public:
  // The material of `path` (under the assets folder, ".json" optional): the
  // same object on every call. On failure null, and `error` names the file and the field.
  // A failed file is not remembered, so a fixed file loads on the next call.
  static std::shared_ptr<Material> load(std::string_view path, std::string& error);
  // Parses material text; `source` names it in errors.
  static std::shared_ptr<Material> parse(std::string_view text, std::string_view source,
                                         std::string& error);
  // Puts a material made in code under a path, as if loaded from there.
  static void add(std::string_view path, std::shared_ptr<Material> material);
  // The path a cached material was loaded or added under; empty for one made in code (or
  // an instance of a renderer).
  static std::string pathOf(const Material* material);
  // One copy of `shared` put in its place on every mesh renderer slot and particle system
  // under `root` (inactive ones too) that draws it, and returned (a copy even when none
  // does). A component that animates a material of its own objects writes the copy: the
  // asset, the next load of the level and everything else drawing the asset keep their
  // look, and the objects that shared the asset still share one material, so they still
  // batch. The copy ends with the last renderer and owner holding it. Null for null.
  static std::shared_ptr<Material> instantiateUnder(GameObject& root,
                                                    const std::shared_ptr<Material>& shared);
  // Forgets every cached material (renderers keep theirs).
  static void clearCache();
};

}  // namespace engine
