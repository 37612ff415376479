// SPDX-License-Identifier: MIT
// Integer values by string key: the game's saved settings and progress.
#pragma once

#include <optional>
#include <string>

namespace engine {

// Every public operation is non-virtual so that each write is logged the same way
// whatever keeps the values; implementations fill in the protected hooks. Main thread only.
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  KeyValueStore() = default;
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // An absent key reads as defaultValue.
  int getInt(const std::string& key, int defaultValue = 0) const;
  // Once this returns, a persistent store has committed the value: a crash or kill
  // afterwards does not lose it.
  void setInt(const std::string& key, int value);
  bool hasKey(const std::string& key) const;
  void deleteKey(const std::string& key);
  void deleteAll();

  // False for a store that forgets everything when the process ends.
  virtual bool isPersistent() const = 0;
  // True for a layer whose writes never reach the store beneath it (a demo's overlay): its
  // writes are logged as such.
  virtual bool isOverlay() const { return false; }

  // The store game code uses; null until the program sets one. Not owned.
  static KeyValueStore* current();
  static void setCurrent(KeyValueStore* store);

 protected:
  virtual std::optional<int> readValue(const std::string& key) const = 0;
  virtual void writeValue(const std::string& key, int value) = 0;
  virtual void eraseValue(const std::string& key) = 0;
  virtual void eraseAll() = 0;
};

}  // namespace engine
