// SPDX-License-Identifier: MIT
// The key-value store of the browser build, kept in the page's local storage: writes are
// synchronous and committed when setItem returns, so cash written on every change survives
// a tab closed at any moment. Each value is one item, "<prefix><key>" → decimal text.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/key_value_store.hpp"

namespace engine {

// The browser's Storage object as the store needs it; the browser build's is
// browserLocalStorage(), tests give their own.
class WebStorage {
 public:
  virtual ~WebStorage() = default;
  // False when the browser refuses storage altogether (disabled, private mode of some
  // browsers); the store then keeps values in memory and says so.
  virtual bool available() const = 0;
  virtual std::vector<std::string> keys() const = 0;
  virtual std::optional<std::string> getItem(const std::string& key) const = 0;
  // False with the browser's reason when the item was not stored (quota, security).
  virtual bool setItem(const std::string& key, const std::string& value, std::string& error) = 0;
  virtual void removeItem(const std::string& key) = 0;
};

#if defined(__EMSCRIPTEN__)
// The page's window.localStorage.
std::unique_ptr<WebStorage> browserLocalStorage();
#endif

class WebStorageKeyValueStore final : public KeyValueStore {
 public:
  // Reads every item under `prefix` once. An item whose text is not an integer is named in
  // an "error" event and read as absent, and left in storage untouched until the game
  // writes that key again.
  WebStorageKeyValueStore(std::unique_ptr<WebStorage> storage, std::string prefix);

  // False once the browser has refused storage or a write: values are then kept for this
  // session only.
  bool isPersistent() const override { return _persistent; }

 protected:
  std::optional<int> readValue(const std::string& key) const override;
  void writeValue(const std::string& key, int value) override;
  void eraseValue(const std::string& key) override;
  void eraseAll() override;

 private:
  std::unique_ptr<WebStorage> _storage;
  std::string _prefix;
  std::map<std::string, int, std::less<>> _values;
  bool _persistent = true;
};

}  // namespace engine
