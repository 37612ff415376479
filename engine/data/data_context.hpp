// SPDX-License-Identifier: MIT
// What a field reader, writer or copier may ask of the loader, saver or cloner around it:
// references by id, layer names, assets by path, and the remapping of a cloned tree.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

using Json = nlohmann::ordered_json;

class Object;
class GameObject;
class Component;
class LayerNames;

// Bad content. Readers throw it with the bare reason ("expected a number"); the loader
// adds the file, the object path and the field before it reaches anybody.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The component if it is of the wanted type (a dynamic_cast), else null.
using ComponentCast = Component* (*)(Component*);

template <class T>
Component* castComponent(Component* c) {
  return dynamic_cast<T*>(c);
}

class ReadContext {
 public:
  virtual ~ReadContext() = default;
  // `ref` is null or {"ref": id, "path"?: "Child/Sub"}; null gives null. Throws DataError.
  virtual GameObject* resolveObject(const Json& ref) = 0;
  // As resolveObject; an object id gives its `index`-th component of the wanted type.
  virtual Component* resolveComponent(const Json& ref, ComponentCast cast,
                                      std::string_view wanted) = 0;
  virtual const LayerNames& layers() const = 0;
  // The asset of `kind` at `path` under assets/; throws DataError when it cannot be had.
  virtual std::shared_ptr<void> loadAsset(std::type_index kind, const std::string& path) = 0;
};

class WriteContext {
 public:
  virtual ~WriteContext() = default;
  // {"ref": id} for an object among those saved; null for none (or, with a recorded
  // problem, for one outside them).
  virtual Json refTo(const GameObject* object) = 0;
  // {"ref": id of its object, "index": k among the object's components of that type}.
  virtual Json refTo(const Component* component, ComponentCast cast) = 0;
  virtual const LayerNames& layers() const = 0;
};

class CloneContext {
 public:
  virtual ~CloneContext() = default;
  // The clone of `original` when it is inside the cloned tree, otherwise `original`.
  virtual Object* map(Object* original) = 0;
};

}  // namespace engine
