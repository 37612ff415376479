// SPDX-License-Identifier: MIT
#include "engine/storage/key_value_store.hpp"

#include "engine/core/event_log.hpp"

namespace engine {

namespace {
// Routes the public operations through the protected hooks, so reading and existence checks share
// one lookup, and holds one process-wide pointer to the current store.
KeyValueStore* gCurrent = nullptr;
}

int KeyValueStore::getInt(const std::string& key, int defaultValue) const {
  // A stored 0 comes back as 0 even when defaultValue is 5, since only nullopt selects the
  // default.
  return readValue(key).value_or(defaultValue);
}

void KeyValueStore::setInt(const std::string& key, int value) {
  writeValue(key, value);
  if (isOverlay()) {
    EventLog::write("kv_write", {{"key", key}, {"value", value}, {"overlay", true}});
  } else {
    EventLog::write("kv_write", {{"key", key}, {"value", value}});
  }
}

bool KeyValueStore::hasKey(const std::string& key) const { return readValue(key).has_value(); }

void KeyValueStore::deleteKey(const std::string& key) { eraseValue(key); }

void KeyValueStore::deleteAll() { eraseAll(); }

KeyValueStore* KeyValueStore::current() { return gCurrent; }

void KeyValueStore::setCurrent(KeyValueStore* store) { gCurrent = store; }

}  // namespace engine
