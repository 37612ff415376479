// SPDX-License-Identifier: MIT
#include "engine/physics/layer_mask.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"

namespace engine {

namespace {

// Keeps one shared table of 32 layer names and, for each layer, a row of bits telling which layers
// it collides with. Name lookups and masks read the table, a JSON layer file or a reset replaces
// it whole, and setCollision edits one pair in place. Each of these changes raises a revision
// counter, so a reader that remembers the last number it saw can tell when its own copy is out of
// date.
struct LayerTable {
  std::array<std::string, PhysicsLayers::kCount> names;
  std::array<uint32_t, PhysicsLayers::kCount> rows;
};

LayerTable builtIn() {
  LayerTable t;
  t.names[0] = "Default";
  t.names[1] = "TransparentFX";
  t.names[2] = "Ignore Raycast";
  t.names[4] = "Water";
  t.names[5] = "UI";
  t.rows.fill(0xffffffffu);
  return t;
}

// Built on first use, so a call made while other source files are still initialising their statics
// finds a filled table.
LayerTable& table() {
  static LayerTable t = builtIn();
  return t;
}

uint64_t g_revision = 1;

// Empty slots are skipped, so an empty name gives -1 and not the first unnamed layer, which is 3
// in the built-in table.
int findName(const LayerTable& t, std::string_view name) {
  for (int i = 0; i < PhysicsLayers::kCount; ++i) {
    if (!t.names[i].empty() && t.names[i] == name) return i;
  }
  return -1;
}

}  // namespace

int LayerMask::nameToLayer(std::string_view name) { return findName(table(), name); }

std::string LayerMask::layerToName(int layer) {
  if (layer < 0 || layer >= PhysicsLayers::kCount) return {};
  return table().names[layer];
}

LayerMask LayerMask::getMask(std::initializer_list<std::string_view> names) {
  uint32_t bits = 0;
  for (auto n : names) {
    int l = nameToLayer(n);
    // Must be skipped before the shift below: shifting by -1 is undefined.
    if (l < 0) {
      Log::warn("LayerMask: no layer is named \"{}\"", n);
      continue;
    }
    bits |= 1u << l;
  }
  return bits;
}

LayerMask LayerMask::getMask(const std::vector<std::string>& names) {
  uint32_t bits = 0;
  // The one-name list picks the other overload, so an unknown name is logged there and adds no
  // bits here.
  for (const auto& n : names) bits |= getMask({std::string_view(n)}).value;
  return bits;
}

bool PhysicsLayers::load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return loadFromText(text.str(), path, error);
}

bool PhysicsLayers::loadFromText(std::string_view text, const std::string& source,
                                 std::string& error) {
  using nlohmann::json;
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    error = source + ": not valid JSON (" + e.what() + ")";
    return false;
  }
  auto fail = [&](const std::string& where, const std::string& what) {
    error = source + ": " + where + ": " + what;
    return false;
  };
  if (!doc.is_object()) return fail("/", "the file must hold an object");
  if (!doc.contains("layers")) return fail("/", "field \"layers\" is missing");
  const json& layers = doc["layers"];
  if (!layers.is_object()) return fail("/layers", "must be an object of index: name");

  // Everything is read into this local table, so a failure at any point below leaves the live one
  // as it was.
  LayerTable t;
  t.rows.fill(0xffffffffu);
  for (auto it = layers.begin(); it != layers.end(); ++it) {
    const std::string& key = it.key();
    std::string where = "/layers/" + key;
    int index = -1;
    size_t used = 0;
    try {
      index = std::stoi(key, &used);
    } catch (...) {
      used = 0;
    }
    // stoi stops at the first character that is not part of a number: "8a" gives index 8 with used
    // 1 against a size of 2, and is refused. A throw leaves used at 0, which equals the size of an
    // empty key, hence the separate test for that.
    if (used != key.size() || key.empty()) return fail(where, "the key must be a layer number");
    if (index < 0 || index >= kCount) return fail(where, "layer numbers run from 0 to 31");
    if (!it.value().is_string()) return fail(where, "the name must be a string");
    std::string name = it.value().get<std::string>();
    if (name.empty()) return fail(where, "the name is empty");
    int other = findName(t, name);
    if (other >= 0) {
      return fail(where, "\"" + name + "\" already names layer " + std::to_string(other));
    }
    t.names[index] = name;
  }
  // Also catches a file that leaves out layer 0, since its name is still empty here.
  if (t.names[0] != "Default") return fail("/layers/0", "layer 0 must be named \"Default\"");

  if (doc.contains("collisions")) {
    const json& collisions = doc["collisions"];
    if (!collisions.is_object()) return fail("/collisions", "must be an object of name: [names]");
    for (auto it = collisions.begin(); it != collisions.end(); ++it) {
      std::string where = "/collisions/" + it.key();
      int layer = findName(t, it.key());
      if (layer < 0) return fail(where, "no layer is named \"" + it.key() + "\"");
      if (!it.value().is_array()) return fail(where, "must be an array of layer names");
      // Starts with no bits, so an empty list makes the layer collide with nothing. A layer
      // collides with itself only if its own list names it.
      uint32_t row = 0;
      for (size_t i = 0; i < it.value().size(); ++i) {
        const json& entry = it.value()[i];
        std::string at = where + "/" + std::to_string(i);
        if (!entry.is_string()) return fail(at, "must be a layer name");
        int other = findName(t, entry.get<std::string>());
        if (other < 0) return fail(at, "no layer is named \"" + entry.get<std::string>() + "\"");
        row |= 1u << other;
      }
      t.rows[layer] = row;
    }
    // Symmetric: a pair collides only when neither side leaves the other out.
    for (int a = 0; a < kCount; ++a) {
      for (int b = 0; b < kCount; ++b) {
        // The shift binds tighter than the &. Say layer 8 lists only layer 0 and layer 9 is not
        // listed: row 8 is 0x1 and row 9 is all ones. Bit 9 of row 8 is clear, so the pair fails
        // and row 9 loses bit 8, becoming 0xfffffeff.
        bool both = (t.rows[a] >> b & 1u) && (t.rows[b] >> a & 1u);
        if (!both) {
          t.rows[a] &= ~(1u << b);
          t.rows[b] &= ~(1u << a);
        }
      }
    }
  }
  // A misspelt top-level field fails the load instead of being silently ignored.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() != "layers" && it.key() != "collisions") {
      return fail("/" + it.key(), "unknown field");
    }
  }
  // The only write to shared state, reached after every check has passed.
  table() = t;
  ++g_revision;
  return true;
}

void PhysicsLayers::reset() {
  table() = builtIn();
  ++g_revision;
}

bool PhysicsLayers::collides(int a, int b) {
  // The range check also guards the shift, which is undefined for 32 and above.
  if (a < 0 || a >= kCount || b < 0 || b >= kCount) return false;
  return (table().rows[a] >> b & 1u) != 0;
}

uint32_t PhysicsLayers::collisionMask(int layer) {
  if (layer < 0 || layer >= kCount) return 0;
  return table().rows[layer];
}

void PhysicsLayers::setCollision(int a, int b, bool collide) {
  if (a < 0 || a >= kCount || b < 0 || b >= kCount) {
    Log::error("PhysicsLayers::setCollision: layer out of range ({}, {})", a, b);
    return;
  }
  // Both rows change together, which keeps the matrix symmetric; collides() relies on that, as it
  // reads only the row of its first argument.
  auto& t = table();
  if (collide) {
    t.rows[a] |= 1u << b;
    t.rows[b] |= 1u << a;
  } else {
    t.rows[a] &= ~(1u << b);
    t.rows[b] &= ~(1u << a);
  }
  ++g_revision;
}

uint64_t PhysicsLayers::revision() { return g_revision; }

}  // namespace engine
