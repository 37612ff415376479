// SPDX-License-Identifier: MIT
#include "engine/data/layer_names.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "engine/data/asset_path.hpp"
#include "engine/data/json_document.hpp"

namespace engine {

// Keeps a table from layer number to name and searches it in both directions. A table starts with
// the built-in names; loadFile reads a file and hands the document to parse, which builds a
// complete new table and swaps it in only when every entry is valid. An empty string marks a layer
// without a name, and a name belongs to at most one layer, so a lookup by name has one answer.
LayerNames::LayerNames() {
  _names[0] = "Default";
  _names[1] = "TransparentFX";
  _names[2] = "Ignore Raycast";
  _names[4] = "Water";
  _names[5] = "UI";
}

bool LayerNames::loadFile(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    *this = LayerNames();
    return true;
  }
  std::string text;
  Json doc;
  // The empty file name keeps the path out of parse messages, since the caller adds it.
  if (!readTextFile(file, text, error) || !parseJsonDocument(text, "", doc, error)) return false;
  return parse(doc, error);
}

bool LayerNames::parse(const Json& doc, std::string& error) {
  if (!doc.is_object()) {
    error = "expected an object with \"layers\"";
    return false;
  }
  auto it = doc.find("layers");
  if (it == doc.end()) {
    *this = LayerNames();
    return true;
  }
  // Starts empty, not from the built-in names: once "layers" is present, a layer it leaves out has
  // no name, even layer 0.
  std::array<std::string, kCount> names;
  auto set = [&](size_t index, const Json& n, const std::string& where) {
    if (!n.is_string()) {
      error = fmt::format("\"layers\"{}: expected a name", where);
      return false;
    }
    names[index] = n.get<std::string>();
    return true;
  };
  if (it->is_array()) {
    if (it->size() > kCount) {
      error = fmt::format("\"layers\": expected at most {} names", kCount);
      return false;
    }
    for (size_t i = 0; i < it->size(); ++i) {
      if (!set(i, (*it)[i], fmt::format("[{}]", i))) return false;
    }
  } else if (it->is_object()) {
    // {"8": "Player", ...}: only the named layers.
    for (auto e = it->begin(); e != it->end(); ++e) {
      const std::string& key = e.key();
      size_t index = 0;
      // At most two digits, so index cannot pass 99 before the range check. "31" goes 3, then 3 *
      // 10 + 1 = 31 and is accepted; "32", "-1" and "100" are refused.
      bool digits = !key.empty() && key.size() <= 2;
      for (char ch : key) {
        digits = digits && ch >= '0' && ch <= '9';
        if (digits) index = index * 10 + static_cast<size_t>(ch - '0');
      }
      if (!digits || index >= kCount) {
        error = fmt::format("\"layers\": \"{}\" is not a layer number 0 to {}", key, kCount - 1);
        return false;
      }
      if (!set(index, *e, fmt::format(".\"{}\"", key))) return false;
    }
  } else {
    error = "\"layers\": expected a list of names or an object of numbers to names";
    return false;
  }
  // Each name is compared with those before it. Unnamed layers are skipped, as many may be empty
  // at once.
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    for (size_t k = 0; k < i; ++k) {
      if (names[k] == names[i]) {
        error = fmt::format("\"layers\": the name \"{}\" is layer {} and layer {}", names[i], k, i);
        return false;
      }
    }
  }
  _names = std::move(names);
  return true;
}

int LayerNames::indexOf(std::string_view name) const {
  // Without this, an empty name would match the first unnamed layer, which is 3 in the built-in
  // table.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i) {
    if (_names[static_cast<size_t>(i)] == name) return i;
  }
  return -1;
}

const std::string& LayerNames::nameOf(int index) const {
  // Gives the out-of-range case a string that outlives the call, since a reference is returned.
  static const std::string none;
  if (index < 0 || index >= kCount) return none;
  return _names[static_cast<size_t>(index)];
}

LayerNames& LayerNames::current() {
  // Made on first use with the built-in names and shared by all callers, so loading into it
  // changes what each of them sees.
  static LayerNames names;
  return names;
}

}  // namespace engine
