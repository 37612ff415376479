// SPDX-License-Identifier: MIT
#include "engine/storage/overlay_key_value_store.hpp"

namespace engine {

// Answers from the recorded changes first and asks the store beneath only when they lack the key
// and nothing was cleared.
std::optional<int> OverlayKeyValueStore::readValue(const std::string& key) const {
  if (auto it = _changes.find(key); it != _changes.end()) return it->second;
  if (_cleared || !_below->hasKey(key)) return std::nullopt;
  return _below->getInt(key);
}

void OverlayKeyValueStore::writeValue(const std::string& key, int value) { _changes[key] = value; }

void OverlayKeyValueStore::eraseValue(const std::string& key) { _changes[key] = std::nullopt; }

void OverlayKeyValueStore::eraseAll() {
  // Deletion markers can go too: the flag now hides every value below.
  _changes.clear();
  _cleared = true;
}

}  // namespace engine
