// SPDX-License-Identifier: MIT
// A store that reads through to another and keeps its own changes in memory: a session whose
// writes must not outlive it (a demo played while the player is away) runs on one, and the
// store beneath is left exactly as it was.
#pragma once

#include <map>
#include <optional>

#include "engine/storage/key_value_store.hpp"

namespace engine {

class OverlayKeyValueStore final : public KeyValueStore {
 public:
  // `below` must outlive the overlay; it is only read.
  explicit OverlayKeyValueStore(const KeyValueStore& below) : _below(&below) {}

  bool isPersistent() const override { return false; }
  bool isOverlay() const override { return true; }
  // Whether anything was written, deleted or cleared through the overlay.
  bool changed() const { return _cleared || !_changes.empty(); }

 protected:
  std::optional<int> readValue(const std::string& key) const override;
  void writeValue(const std::string& key, int value) override;
  void eraseValue(const std::string& key) override;
  void eraseAll() override;

 private:
  const KeyValueStore* _below;
  // A key deleted through the overlay is held as nullopt, so that the value below stays hidden.
  std::map<std::string, std::optional<int>, std::less<>> _changes;
  // After deleteAll nothing below shows through any more.
  bool _cleared = false;
};

}  // namespace engine
