// SPDX-License-Identifier: MIT
// A loaded scene: its roots, in order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"

namespace engine {

class Scene {
 public:
  Scene(std::string name, int buildIndex, std::string path = {});
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return _name; }
  int buildIndex() const { return _buildIndex; }
  const std::string& path() const { return _path; }
  bool isLoaded() const { return _loaded; }

  size_t rootCount() const { return _roots.size(); }
  std::vector<GameObject*> getRootGameObjects() const;
  // A new active root object; its components get awake() as they are added.
  GameObject* createObject(std::string name);
  // Attaches a detached tree as the last root; its components get awake() and onEnable()
  // now (those on active objects).
  GameObject* adopt(std::unique_ptr<GameObject> root);

  // Depth first over every object, roots in order; includeInactive as the lookups.
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    for (const auto& r : _roots) {
      if (T* t = r->getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  void findObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    for (const auto& r : _roots) r->getComponentsInChildren<T>(out, includeInactive);
  }

 private:
  friend class Transform;
  friend class SceneManager;
  friend class detail::Lifecycle;
  friend void dontDestroyOnLoad(GameObject*);

  std::string _name;
  int _buildIndex;
  std::string _path;
  bool _loaded = true;
  ObjectList _roots;
};

}  // namespace engine
