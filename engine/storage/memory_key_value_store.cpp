// SPDX-License-Identifier: MIT
#include "engine/storage/memory_key_value_store.hpp"

namespace engine {

// Backs the storage hooks with one in-memory map: a missing key reads as nullopt, writing replaces
// any earlier value, and erasing an absent key does nothing.
std::optional<int> MemoryKeyValueStore::readValue(const std::string& key) const {
  auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  return it->second;
}

void MemoryKeyValueStore::writeValue(const std::string& key, int value) { _values[key] = value; }

void MemoryKeyValueStore::eraseValue(const std::string& key) { _values.erase(key); }

void MemoryKeyValueStore::eraseAll() { _values.clear(); }

}  // namespace engine
