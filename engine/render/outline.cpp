// SPDX-License-Identifier: MIT
// Registration of enabled outlines for the frame plan.
#include "engine/render/outline.hpp"

#include <algorithm>

namespace engine {

namespace {
std::vector<Outline*>& enabledOutlines() {
  static std::vector<Outline*> v;
  return v;
}
}  // namespace

const std::vector<Outline*>& Outline::allEnabled() { return enabledOutlines(); }

void Outline::onEnable() { enabledOutlines().push_back(this); }

void Outline::onDisable() {
  auto& list = enabledOutlines();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

}  // namespace engine
