// SPDX-License-Identifier: MIT
// A key-value store that lives only as long as the process: tests, and the fallback when
// no file can be written.
#pragma once

#include <map>

#include "engine/storage/key_value_store.hpp"

namespace engine {

class MemoryKeyValueStore final : public KeyValueStore {
 public:
  using Values = std::map<std::string, int, std::less<>>;

  MemoryKeyValueStore() = default;
  // Starts with `initial` without logging writes (values read from elsewhere).
  explicit MemoryKeyValueStore(Values initial) : _values(std::move(initial)) {}

  bool isPersistent() const override { return false; }
  size_t size() const { return _values.size(); }

 protected:
  std::optional<int> readValue(const std::string& key) const override;
  void writeValue(const std::string& key, int value) override;
  void eraseValue(const std::string& key) override;
  void eraseAll() override;

 private:
  Values _values;
};

}  // namespace engine
