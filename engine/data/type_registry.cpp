// SPDX-License-Identifier: MIT
#include "engine/data/type_registry.hpp"

#include <map>

#include "engine/core/assert.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {
// byType owns the TypeInfo objects and byName points into them, so begin() has to keep the two in
// step. The registry is filled through begin() and addEnum().
struct Registry {
  // unique_ptr keeps TypeInfo addresses stable for the loaders' and listeners' pointers.
  std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType;
  std::unordered_map<std::string, TypeInfo*> byName;
  std::unordered_map<std::type_index, EnumInfo> enums;
};
// A function-local static is created on first use, so types can be registered from static
// initialisers in other source files whatever order those run in.
Registry& registry() {
  static Registry r;
  return r;
}
// Raised by every begin(). allFields() compares it with the number its cached list was built
// under.
uint64_t gGeneration = 1;
}  // namespace

uint64_t TypeRegistry::generation() { return gGeneration; }
void TypeRegistry::noteChange() { ++gGeneration; }

const char* argKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "no argument";
    case ArgKind::Bool:
      return "a bool";
    case ArgKind::Int:
      return "an integer";
    case ArgKind::Float:
      return "a float";
    case ArgKind::String:
      return "a string";
    case ArgKind::Object:
      return "an object";
    case ArgKind::Component:
      return "a component";
  }
  // Reached when the value is not one of the listed kinds, for instance after a cast from an
  // integer.
  return "?";
}

const TypeInfo* TypeInfo::base() const {
  // void marks a type without a base. Null also results when the base is named but not registered.
  if (_baseType == std::type_index(typeid(void))) return nullptr;
  return TypeRegistry::find(_baseType);
}

const std::vector<const FieldInfo*>& TypeInfo::allFields() const {
  // The cached pointers lead into _fields vectors, which begin() clears, so a new generation
  // forces a rebuild. The returned reference shows the new content after that.
  if (_allFieldsGeneration == TypeRegistry::generation()) return _allFields;
  std::vector<const TypeInfo*> chain;
  // The limit of 64 ends the walk even if base types form a loop; the find functions below use the
  // same guard.
  for (const TypeInfo* t = this; t && chain.size() < 64; t = t->base()) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  // Goes through the chain backwards so that base fields come first. If a derived type lists speed
  // and hp and its base lists hp and name, the result is name, speed, hp.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const FieldInfo& f : (*it)->_fields) {
      // The loop covers the types more derived than the current one: it.base() - 1 is the forward
      // position of the element `it` refers to.
      bool shadowed = false;
      // A derived registration of the same name wins (it is the same member, re-listed).
      for (auto d = chain.begin(); d != it.base() - 1; ++d) {
        for (const FieldInfo& g : (*d)->_fields) shadowed = shadowed || g.name == f.name;
      }
      if (!shadowed) out.push_back(&f);
    }
  }
  _allFields = std::move(out);
  _allFieldsGeneration = TypeRegistry::generation();
  return _allFields;
}

const FieldInfo* TypeInfo::findField(std::string_view name) const {
  int guard = 0;
  // Starts at the type itself and moves to its bases, so a derived field hides a base field of the
  // same name, in agreement with allFields().
  for (const TypeInfo* t = this; t && guard < 64; t = t->base(), ++guard) {
    for (const FieldInfo& f : t->_fields) {
      if (f.name == name) return &f;
    }
  }
  return nullptr;
}

// Returns shared ownership, so the operation outlives a later begin() that clears the type's list.
std::shared_ptr<const OperationInfo> TypeInfo::findOperation(std::string_view name) const {
  int guard = 0;
  for (const TypeInfo* t = this; t && guard < 64; t = t->base(), ++guard) {
    for (const auto& op : t->_operations) {
      if (op->name == name) return op;
    }
  }
  return nullptr;
}

const std::string* EnumInfo::nameOf(int64_t value) const {
  // If several names share a value, the first one in the list is returned. The pointer leads into
  // this EnumInfo.
  for (const auto& [n, v] : values) {
    if (v == value) return &n;
  }
  return nullptr;
}

const int64_t* EnumInfo::valueOf(std::string_view name) const {
  for (const auto& [n, v] : values) {
    if (n == name) return &v;
  }
  return nullptr;
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
  auto& r = registry();
  auto it = r.byName.find(std::string(name));
  return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) {
  auto& r = registry();
  auto it = r.byType.find(type);
  return it == r.byType.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::types() {
  // The map sorts by name, since iteration over byName has no dependable order.
  std::map<std::string, const TypeInfo*> sorted;
  for (auto& [name, info] : registry().byName) sorted[name] = info;
  std::vector<const TypeInfo*> out;
  for (auto& [name, info] : sorted) out.push_back(info);
  return out;
}

const EnumInfo* TypeRegistry::findEnum(std::type_index type) {
  auto& r = registry();
  auto it = r.enums.find(type);
  return it == r.enums.end() ? nullptr : &it->second;
}

TypeInfo& TypeRegistry::begin(std::string name, std::type_index type,
                              std::function<std::unique_ptr<Component>()> factory,
                              ComponentCast cast) {
  auto& r = registry();
  noteChange();
  auto named = r.byName.find(name);
  // Registering the same type again under its name is allowed; a different type under that name is
  // not.
  ENGINE_ASSERT(named == r.byName.end() || named->second->_type == type,
                "two component types registered under one name");
  auto& slot = r.byType[type];
  // A type registered again under a new name must lose the old one, or byName would find it under
  // both.
  if (slot && slot->_name != name) r.byName.erase(slot->_name);
  if (!slot) slot = std::make_unique<TypeInfo>();
  // Reset in place: listeners keep their operations alive through shared pointers.
  TypeInfo& info = *slot;
  info._name = std::move(name);
  info._type = type;
  // Clears the base from an earlier registration, so it has to be set again.
  info._baseType = typeid(void);
  info._factory = std::move(factory);
  info._cast = cast;
  info._fields.clear();
  info._operations.clear();
  r.byName[info._name] = &info;
  return info;
}

void TypeRegistry::addEnum(std::type_index type, EnumInfo info) {
  // Replaces an earlier registration in place: pointers from findEnum() stay valid, but those to
  // its names and values do not.
  registry().enums[type] = std::move(info);
}

}  // namespace engine
