// SPDX-License-Identifier: MIT
// Operations that scene events may call by name: zero or one argument of a small set of
// kinds, with the value carried in an OpValue.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <variant>

#include "engine/core/game_object.hpp"
#include "engine/data/data_context.hpp"

namespace engine {

enum class ArgKind { None, Bool, Int, Float, String, Object, Component };

const char* argKindName(ArgKind kind);

using OpValue =
    std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>, Ref<Component>>;

struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  // For component arguments: the wanted type, for binding checks and messages.
  ComponentCast argCast = nullptr;
  std::string argTypeName;
  // For enum arguments: the enum, so that a fixed argument may be written by name.
  std::optional<std::type_index> argEnum;
  std::function<void(Component&, const OpValue&)> invoke;
};

namespace detail {

template <class A>
constexpr ArgKind argKindOf() {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, bool>) {
    return ArgKind::Bool;
  } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
    return ArgKind::Int;
  } else if constexpr (std::is_floating_point_v<D>) {
    return ArgKind::Float;
  } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view> ||
                       std::is_same_v<D, const char*>) {
    return ArgKind::String;
  } else if constexpr (std::is_same_v<D, GameObject*>) {
    return ArgKind::Object;
  } else if constexpr (std::is_pointer_v<D> &&
                       std::is_base_of_v<Component, std::remove_pointer_t<D>>) {
    return ArgKind::Component;
  } else {
    static_assert(sizeof(A) == 0,
                  "scene operations and events take none or one bool, integer, enum, float, "
                  "string, GameObject* or component pointer");
    return ArgKind::None;
  }
}

// Event arguments to values: a component and an object stay handles, so a listener that
// destroys what it was given cannot leave later listeners a dangling pointer.
template <class A>
OpValue toOpValue(const A& a) {
  using D = std::remove_cvref_t<A>;
  constexpr ArgKind k = argKindOf<D>();
  if constexpr (k == ArgKind::Bool) {
    return OpValue(a);
  } else if constexpr (k == ArgKind::Int) {
    return OpValue(static_cast<int>(a));
  } else if constexpr (k == ArgKind::Float) {
    return OpValue(static_cast<float>(a));
  } else if constexpr (k == ArgKind::String) {
    return OpValue(std::string(a));
  } else if constexpr (k == ArgKind::Object) {
    return OpValue(Ref<GameObject>(a));
  } else {
    return OpValue(Ref<Component>(static_cast<Component*>(a)));
  }
}

// Values to parameters, with the conversions a binding allows (int ↔ float, an object for
// a component parameter gives its first component of that type, a component for an object
// parameter gives its object).
template <class A>
std::remove_cvref_t<A> fromOpValue(const OpValue& v) {
  using D = std::remove_cvref_t<A>;
  constexpr ArgKind k = argKindOf<D>();
  if constexpr (k == ArgKind::Bool) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int>(&v)) return *i != 0;
    return false;
  } else if constexpr (k == ArgKind::Int) {
    int value = 0;
    if (auto* i = std::get_if<int>(&v)) value = *i;
    if (auto* f = std::get_if<float>(&v)) value = static_cast<int>(*f);
    if (auto* b = std::get_if<bool>(&v)) value = *b ? 1 : 0;
    return static_cast<D>(value);
  } else if constexpr (k == ArgKind::Float) {
    if (auto* f = std::get_if<float>(&v)) return static_cast<D>(*f);
    if (auto* i = std::get_if<int>(&v)) return static_cast<D>(*i);
    return D{};
  } else if constexpr (k == ArgKind::String) {
    if constexpr (std::is_same_v<D, const char*>) {
      static_assert(sizeof(A) == 0, "take std::string or std::string_view");
    }
    static const std::string empty;
    if (auto* s = std::get_if<std::string>(&v)) return D(*s);
    return D(empty);
  } else if constexpr (k == ArgKind::Object) {
    if (auto* o = std::get_if<Ref<GameObject>>(&v)) return o->get();
    if (auto* c = std::get_if<Ref<Component>>(&v)) return *c ? &(*c)->gameObject() : nullptr;
    return nullptr;
  } else {
    using T = std::remove_pointer_t<D>;
    if (auto* c = std::get_if<Ref<Component>>(&v)) {
      if (Component* p = c->get()) {
        if (auto* t = dynamic_cast<T*>(p)) return t;
        return p->gameObject().template getComponent<std::remove_const_t<T>>();
      }
      return nullptr;
    }
    if (auto* o = std::get_if<Ref<GameObject>>(&v)) {
      return *o ? (*o)->template getComponent<std::remove_const_t<T>>() : nullptr;
    }
    return nullptr;
  }
}

}  // namespace detail
}  // namespace engine
