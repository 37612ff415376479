// SPDX-License-Identifier: MIT
// The names of the 32 object layers, read from assets/layers.json, so that scenes can write
// layers and layer masks by name.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/data/data_context.hpp"

namespace engine {

class LayerNames {
 public:
  static constexpr int kCount = 32;

  // The built-in names only: "Default" (0), "TransparentFX", "Ignore Raycast", "Water", "UI".
  LayerNames();

  // Reads {"layers": [names...]} or {"layers": {"8": "Player", ...}} (other keys, such as the
  // collision matrix, belong to the physics layer). An absent file keeps the built-in names and is
  // not an error. The error is the bare reason; the caller names the file.
  bool loadFile(const std::filesystem::path& file, std::string& error);
  bool parse(const Json& doc, std::string& error);

  // -1 when no layer has that name.
  int indexOf(std::string_view name) const;
  // Empty for an unnamed layer (or an index out of range).
  const std::string& nameOf(int index) const;

  // The names scenes are read with; installDataLayer loads them from the assets folder.
  static LayerNames& current();

 private:
  std::array<std::string, kCount> _names;
};

}  // namespace engine
