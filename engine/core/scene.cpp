// SPDX-License-Identifier: MIT
#include "engine/core/scene.hpp"

#include "engine/core/lifecycle.hpp"

namespace engine {

Scene::Scene(std::string name, int buildIndex, std::string path)
    : _name(std::move(name)), _buildIndex(buildIndex), _path(std::move(path)) {}

Scene::~Scene() {
  // Roots are normally destroyed (with their callbacks) before the scene goes; whatever is
  // left is freed quietly.
  while (!_roots.empty()) _roots.pop_back();
}

std::vector<GameObject*> Scene::getRootGameObjects() const {
  std::vector<GameObject*> out;
  out.reserve(_roots.size());
  for (const auto& r : _roots) out.push_back(r.get());
  return out;
}

GameObject* Scene::createObject(std::string name) {
  return adopt(GameObject::createDetached(std::move(name)));
}

GameObject* Scene::adopt(std::unique_ptr<GameObject> root) {
  if (!root) return nullptr;
  return detail::Lifecycle::attach(std::move(root), nullptr, this, nullptr, nullptr);
}

}  // namespace engine
