// SPDX-License-Identifier: MIT
// What the bot finds in the loaded scenes, through lists kept from one look to the next so
// that looking again costs no allocation.
#pragma once

#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/scene_manager.hpp"

namespace game {

// The objects of a kind in the loaded scenes, in a list kept for the next look.
template <class T>
const std::vector<T*>& objectsOfType() {
  static std::vector<T*> found;
  engine::findObjectsOfType<T>(found);
  return found;
}

// `into` holds a reference to each object of its kind, and nothing else.
template <class T>
void findRefs(std::vector<engine::Ref<T>>& into) {
  into.clear();
  for (T* found : objectsOfType<T>()) into.emplace_back(found);
}

}  // namespace game
