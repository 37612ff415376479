// SPDX-License-Identifier: MIT
// Named layers (32 of them, layer 0 is "Default") and the matrix of which layers collide.
// The names and the matrix come from a data file (assets/layers.json) so that a designer
// can change them without a rebuild; see PhysicsLayers::load for its format.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A set of layers as bits (bit n = layer n).
struct LayerMask {
  uint32_t value = 0;

  constexpr LayerMask() = default;
  constexpr LayerMask(uint32_t bits) : value(bits) {}
  constexpr operator uint32_t() const { return value; }
  constexpr bool contains(int layer) const {
    return layer >= 0 && layer < 32 && (value & (1u << layer)) != 0;
  }

  // -1 for a name no layer has.
  static int nameToLayer(std::string_view name);
  // "" for an unnamed layer or an index out of range.
  static std::string layerToName(int layer);
  // The mask of the named layers; unknown names are logged and left out.
  static LayerMask getMask(std::initializer_list<std::string_view> names);
  static LayerMask getMask(const std::vector<std::string>& names);
};

class PhysicsLayers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = 2;

  // Reads a layer file:
  //   { "layers": { "0": "Default", "8": "Player", ... },
  //     "collisions": { "Player": ["Default", "Ground"], ... } }
  // A layer listed under "collisions" collides only with the layers in its list; a layer
  // not listed there collides with every layer that does not exclude it. Two layers
  // collide when neither excludes the other. On an error nothing changes and `error`
  // names the file and the place.
  static bool load(const std::string& path, std::string& error);
  static bool loadFromText(std::string_view text, const std::string& source, std::string& error);
  // Back to the built-in names (Default, TransparentFX, Ignore Raycast, Water, UI) with
  // every layer colliding with every other.
  static void reset();

  static bool collides(int a, int b);
  // The layers that `layer` collides with.
  static uint32_t collisionMask(int layer);
  // Run-time change of the matrix; PhysicsWorld::refreshAll() makes the world use it.
  static void setCollision(int a, int b, bool collide);
  // Counts changes to the names or the matrix, so the world knows to re-read them.
  static uint64_t revision();
};

}  // namespace engine
