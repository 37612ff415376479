// SPDX-License-Identifier: MIT
// A browser's local storage for tests: items shared between the stores made over it (a
// reload of the page), and refusals on demand.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/storage/web_storage_key_value_store.hpp"

namespace engine::test {

struct FakeWebStorageItems {
  std::map<std::string, std::string> items;
  bool available = true;
  // setItem fails with this reason when not empty.
  std::string refuseWrites;
};

class FakeWebStorage final : public WebStorage {
 public:
  explicit FakeWebStorage(std::shared_ptr<FakeWebStorageItems> items) : _items(std::move(items)) {}

  bool available() const override { return _items->available; }
  std::vector<std::string> keys() const override {
    std::vector<std::string> out;
    for (const auto& [k, v] : _items->items) out.push_back(k);
    return out;
  }
  std::optional<std::string> getItem(const std::string& key) const override {
    auto it = _items->items.find(key);
    if (it == _items->items.end()) return std::nullopt;
    return it->second;
  }
  bool setItem(const std::string& key, const std::string& value, std::string& error) override {
    if (!_items->refuseWrites.empty()) {
      error = _items->refuseWrites;
      return false;
    }
    _items->items[key] = value;
    return true;
  }
  void removeItem(const std::string& key) override { _items->items.erase(key); }

 private:
  std::shared_ptr<FakeWebStorageItems> _items;
};

}  // namespace engine::test
