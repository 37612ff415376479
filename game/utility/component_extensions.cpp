// SPDX-License-Identifier: MIT
#include "game/utility/component_extensions.hpp"

#include <exception>
#include <string>
#include <typeinfo>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/data/data_context.hpp"
#include "engine/data/type_registry.hpp"

namespace game {

namespace {

// References keep pointing where the source's point: nothing is being cloned.
class SameTargets final : public engine::CloneContext {
 public:
  engine::Object* map(engine::Object* original) override { return original; }
};

std::string describe(const engine::Component& c) { return c.name() + " (" + c.typeName() + ")"; }

}  // namespace

// Walks the registered fields and lets each one copy itself, so state that is not registered stays
// as it was in the target.
engine::Component* ComponentExtensions::GetCopyOf(engine::Component& target,
                                                  const engine::Component& source) {
  // typeid compares the dynamic types, so a derived component does not match its base, and each
  // field's copier gets two objects of the same class.
  if (typeid(target) != typeid(source)) {
    engine::Log::error("The type \"{0}\" of \"{1}\" does not match the type \"{2}\" of \"{3}\"!",
                       target.typeName(), describe(target), source.typeName(), describe(source));
    return nullptr;
  }
  const engine::TypeInfo* type = engine::TypeRegistry::of(target);
  // An unregistered type has no field list to walk: the target comes back untouched, and this is
  // not treated as an error.
  if (!type) return &target;
  SameTargets context;
  for (const engine::FieldInfo* field : type->allFields()) {
    if (!field->copy) continue;
    try {
      field->copy(target, source, context);
    } catch (const std::exception&) {
      // A field that cannot take the value keeps its own.
    }
  }
  return &target;
}

engine::Component* ComponentExtensions::AddComponent(engine::GameObject& object,
                                                     const engine::Component& componentTemplate) {
  const engine::TypeInfo* type = engine::TypeRegistry::of(componentTemplate);
  std::unique_ptr<engine::Component> created = type ? type->create() : nullptr;
  // Covers both an unregistered type and a create() that gives nothing; the object has not been
  // changed yet.
  if (!created) {
    engine::Log::error("Cannot add a copy of \"{0}\" to \"{1}\": its type cannot be created",
                       describe(componentTemplate), object.name());
    return nullptr;
  }
  // The component joins the object before its settings are copied, so whatever addComponent() runs
  // sees the defaults, not the template's values.
  engine::Component& added = object.addComponent(std::move(created));
  return GetCopyOf(added, componentTemplate);
}

}  // namespace game
