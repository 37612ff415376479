// SPDX-License-Identifier: MIT
#include "engine/data/object_cloner.hpp"

#include <fmt/format.h>

#include <unordered_map>

#include "engine/core/event_log.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefab.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {

namespace {

class Cloner final : public CloneContext {
 public:
  Object* map(Object* original) override {
    auto it = _map.find(original);
    return it == _map.end() ? original : it->second;
  }

  // First the whole structure, so that a reference to any part of the tree can be mapped
  // whatever the order the fields are copied in.
  void structure(const GameObject& src, GameObject& dst) {
    _map.emplace(const_cast<GameObject*>(&src), &dst);
    _map.emplace(&src.transform(), &dst.transform());
    dst.setLayer(src.layer());
    dst.setTag(src.tag());
    dst.setActive(src.activeSelf());
    dst.transform().setLocalPosition(src.transform().localPosition());
    dst.transform().setLocalRotation(src.transform().localRotation());
    dst.transform().setLocalScale(src.transform().localScale());
    for (const auto& c : src.components()) {
      if (!c->isAlive() || c.get() == &src.transform()) continue;
      const TypeInfo* type = TypeRegistry::of(*c);
      if (!type)
        throw DataError(
            fmt::format("component {} on \"{}\" is not registered", c->typeName(), src.name()));
      std::unique_ptr<Component> made = type->create();
      if (!made) throw DataError(fmt::format("component type {} cannot be made", type->name()));
      Component& copy = dst.addComponent(std::move(made));
      copy.setEnabled(c->enabled());
      _map.emplace(c.get(), &copy);
      _pairs.push_back({c.get(), &copy, type});
    }
    for (size_t i = 0; i < src.childCount(); ++i) {
      const GameObject* child = src.child(i);
      if (!child->isAlive() || child->isPendingDestroy()) continue;
      GameObject* made = GameObject::create(child->name(), &dst.transform());
      structure(*child, *made);
    }
  }

  void fields() {
    for (const Pair& p : _pairs) {
      for (const FieldInfo* f : p.type->allFields()) f->copy(*p.dst, *p.src, *this);
    }
  }

 private:
  struct Pair {
    const Component* src;
    Component* dst;
    const TypeInfo* type;
  };
  std::unordered_map<Object*, Object*> _map;
  std::vector<Pair> _pairs;
};

}  // namespace

std::unique_ptr<GameObject> ObjectCloner::clone(const GameObject& original, std::string& error) {
  auto root = GameObject::createDetached(original.name());
  try {
    Cloner cloner;
    cloner.structure(original, *root);
    cloner.fields();
  } catch (const std::exception& e) {
    error = fmt::format("cannot clone \"{}\": {}", original.name(), e.what());
    return nullptr;
  }
  return root;
}

void ObjectCloner::install() {
  detail::setCloneFunction([](const GameObject& original) -> std::unique_ptr<GameObject> {
    std::string error;
    auto copy = clone(original, error);
    if (!copy) {
      Log::error("{}", error);
      EventLog::write("error", {{"message", error}});
    }
    return copy;
  });
}

}  // namespace engine
