// SPDX-License-Identifier: MIT
#include "engine/data/object_cloner.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/event_log.hpp"
#include "engine/core/kept_list.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefab.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {

namespace {

// Clones a tree in two passes that share a table from originals to copies. The first builds every
// object and component and records each pair, keeping the component's type information for later;
// the second sorts the table and copies field values, sending references through it. The sort has
// to fall between the passes, because the lookup is a binary search. A throw in either pass ends
// in clone, which gives back null and a reason.
struct Pair {
  const Component* src;
  Component* dst;
  const TypeInfo* type;
};
using Mapping = std::pair<const Object*, Object*>;

// Templates are cloned while levels play: the original-to-copy table and the component
// list are kept lists, sorted and searched, so that a clone allocates only its own objects.
class Cloner final : public CloneContext {
 public:
  Object* map(Object* original) override {
    auto& m = *_map;
    auto it = std::lower_bound(m.begin(), m.end(), original,
                               [](const Mapping& e, const Object* o) { return e.first < o; });
    // Anything without an entry is returned unchanged, so a reference to an object outside the
    // tree still points at that object.
    return it != m.end() && it->first == original ? it->second : original;
  }

  // First the whole structure, so that a reference to any part of the tree can be mapped
  // whatever the order the fields are copied in.
  void structure(const GameObject& src, GameObject& dst) {
    _map->emplace_back(&src, &dst);
    // The transform comes with the new object, so it is entered here and its values set directly;
    // the loop below skips it rather than add a second one.
    _map->emplace_back(&src.transform(), &dst.transform());
    dst.setLayer(src.layer());
    dst.setTag(src.tag());
    dst.setActive(src.activeSelf());
    dst.transform().setLocalPosition(src.transform().localPosition());
    dst.transform().setLocalRotation(src.transform().localRotation());
    dst.transform().setLocalScale(src.transform().localScale());
    dst.reserveComponents(src.components().size());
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
      _map->emplace_back(c.get(), &copy);
      _pairs->push_back({c.get(), &copy, type});
    }
    dst.reserveChildren(src.childCount());
    for (size_t i = 0; i < src.childCount(); ++i) {
      const GameObject* child = src.child(i);
      // Dead children and those awaiting destruction are left out with everything beneath them.
      if (!child->isAlive() || child->isPendingDestroy()) continue;
      GameObject* made = GameObject::create(child->name(), &dst.transform());
      structure(*child, *made);
    }
  }

  void fields(const std::vector<FieldSet>* fieldsSet) {
    std::sort(_map->begin(), _map->end(),
              [](const Mapping& a, const Mapping& b) { return a.first < b.first; });
    if (fieldsSet) {
      for (const FieldSet& s : *fieldsSet) {
        // map returns its argument when there is no entry, so getting the same pointer back means
        // the component was not copied. Writing on would change the original.
        Object* dst = map(const_cast<Component*>(s.component));
        if (dst == s.component) {
          throw DataError(fmt::format("a field set on {} is outside the tree", s.field->name));
        }
        s.field->copy(*static_cast<Component*>(dst), *s.component, *this);
      }
      return;
    }
    // Without a field list, components go in the order structure met them: an object's own first,
    // then each child's subtree.
    for (const Pair& p : *_pairs) {
      for (const FieldInfo* f : p.type->allFields()) f->copy(*p.dst, *p.src, *this);
    }
  }

 private:
  detail::KeptList<Mapping> _map;
  detail::KeptList<Pair> _pairs;
};

}  // namespace

std::unique_ptr<GameObject> ObjectCloner::clone(const GameObject& original, std::string& error,
                                                const std::vector<FieldSet>* fieldsSet) {
  // Owned here until the end, so on failure the partly built tree is destroyed on return.
  auto root = GameObject::createDetached(original.name());
  try {
    Cloner cloner;
    cloner.structure(original, *root);
    cloner.fields(fieldsSet);
  } catch (const std::exception& e) {
    error = fmt::format("cannot clone \"{}\": {}", original.name(), e.what());
    return nullptr;
  }
  return root;
}

void ObjectCloner::install() {
  // The hook returns only a pointer and cannot pass on the reason, so a failure is logged and
  // written as an event before null goes back.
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
