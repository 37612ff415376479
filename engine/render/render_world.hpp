// SPDX-License-Identifier: MIT
// The components a renderer draws: every enabled camera, light and mesh renderer, in the
// order they were enabled. The components enter in onEnable and leave in onDisable, so the
// lists hold only live, active components, with or without a renderer module.
#pragma once

#include <vector>

namespace engine {
class Camera;
class Light;
class MeshRenderer;
}  // namespace engine

namespace engine::detail {

class RenderWorld {
 public:
  static std::vector<Camera*>& cameras();
  static std::vector<Light*>& lights();
  static std::vector<MeshRenderer*>& renderers();

  template <class T>
  static void add(std::vector<T*>& list, T* item) {
    list.push_back(item);
  }
  template <class T>
  static void remove(std::vector<T*>& list, T* item) {
    // Order matters (the first camera wins, the first light lights), so no swap-and-pop.
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (*it == item) {
        list.erase(it);
        return;
      }
    }
  }
};

}  // namespace engine::detail
