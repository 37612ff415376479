// SPDX-License-Identifier: MIT
// The reflection registry: every component type that scenes may hold registers once, with its
// name, a factory, its serialised fields and the operations that scene events may call.
//
//   class HoopPickup : public engine::Component {
//     HR_COMPONENT(HoopPickup)
//    public:
//     void addHoop(int count);
//    private:
//     float _speed = 2.5f;              // defaults stay the member initialisers
//     engine::Ref<engine::Transform> _target;
//   };
//   void HoopPickup::reflect(engine::TypeBuilder<HoopPickup>& t) {
//     t.field("_speed", &HoopPickup::_speed)
//         .field("_target", &HoopPickup::_target)
//         .operation("addHoop", &HoopPickup::addHoop);
//   }
//   engine::registerComponent<HoopPickup>();   // once, before scenes load
//
// The class's header needs only engine/data/component_macro.hpp; this header, with the JSON
// field codecs behind it, belongs in the .cpp that defines reflect.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/assert.hpp"
#include "engine/core/component.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/data/field_codec.hpp"
#include "engine/data/operation.hpp"

namespace engine {

struct FieldInfo {
  std::string name;
  FieldHint hint = FieldHint::None;
  std::function<void(Component&, const Json&, ReadContext&)> read;
  std::function<Json(const Component&, WriteContext&)> write;
  std::function<void(Component& dst, const Component& src, CloneContext&)> copy;
};

class TypeInfo {
 public:
  const std::string& name() const { return _name; }
  std::type_index type() const { return _type; }
  bool isAbstract() const { return !_factory; }
  // The registered base type (fields and operations are inherited), or null.
  const TypeInfo* base() const;
  // Own fields in registration order; allFields() lists the bases' first.
  const std::vector<FieldInfo>& fields() const { return _fields; }
  // Worked out again only after a registration changed (cloning walks it per component).
  const std::vector<const FieldInfo*>& allFields() const;
  const FieldInfo* findField(std::string_view name) const;
  std::shared_ptr<const OperationInfo> findOperation(std::string_view name) const;
  std::vector<std::shared_ptr<const OperationInfo>> operations() const { return _operations; }

  // A new component with its default values; null for an abstract type.
  std::unique_ptr<Component> create() const { return _factory ? _factory() : nullptr; }
  // The component when it is of this type (or derived from it), else null.
  Component* cast(Component* c) const { return _cast(c); }
  ComponentCast caster() const { return _cast; }

 private:
  template <class T>
  friend class TypeBuilder;
  friend class TypeRegistry;

  std::string _name;
  std::type_index _type = typeid(void);
  std::type_index _baseType = typeid(void);
  std::function<std::unique_ptr<Component>()> _factory;
  ComponentCast _cast = nullptr;
  std::vector<FieldInfo> _fields;
  std::vector<std::shared_ptr<const OperationInfo>> _operations;
  mutable std::vector<const FieldInfo*> _allFields;
  mutable uint64_t _allFieldsGeneration = 0;
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int64_t>> values;
  const std::string* nameOf(int64_t value) const;
  const int64_t* valueOf(std::string_view name) const;
};

class TypeRegistry {
 public:
  static const TypeInfo* find(std::string_view name);
  static const TypeInfo* find(std::type_index type);
  // The registered type of a live component (its exact dynamic type), or null.
  static const TypeInfo* of(const Component& c) { return find(std::type_index(typeid(c))); }
  static std::vector<const TypeInfo*> types();
  static const EnumInfo* findEnum(std::type_index type);

  // For registerComponent and registerEnum. Registering a type again replaces its entry
  // (tests re-register); a second type under a taken name is a programming error.
  static TypeInfo& begin(std::string name, std::type_index type,
                         std::function<std::unique_ptr<Component>()> factory, ComponentCast cast);
  static void addEnum(std::type_index type, EnumInfo info);
  // Counts registrations (never 0): what was worked out from the registry at one count
  // still holds while it stays.
  static uint64_t generation();
  static void noteChange();
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : _info(info) {}

  // A serialised field; the member's type picks its kind (see field_codec.hpp).
  template <class C, class M>
  TypeBuilder& field(std::string name, M C::*member) {
    return add(std::move(name), member, FieldHint::None);
  }
  // A Vector4 (or a list of them) written as a colour: [r,g,b,a] or "#rrggbb[aa]".
  template <class C, class M>
  TypeBuilder& color(std::string name, M C::*member) {
    return add(std::move(name), member, FieldHint::Color);
  }
  // An integer bit set written as a list of layer names.
  template <class C, class M>
  TypeBuilder& layerMask(std::string name, M C::*member) {
    return add(std::move(name), member, FieldHint::LayerMask);
  }
  // Inherits the fields and operations registered for B (which may register later).
  // A serialised value reached through accessors, for types that keep their state private
  // behind setters that must run (a collider rebuilding its shape). Value and asset kinds
  // only: references are resolved after the whole file is built and need a member to fill.
  template <class V>
  TypeBuilder& property(std::string name, std::function<V(const T&)> get,
                        std::function<void(T&, V)> set, FieldHint hint = FieldHint::None) {
    FieldInfo f;
    f.name = std::move(name);
    f.hint = hint;
    f.read = [get, set, hint](Component& c, const Json& j, ReadContext& ctx) {
      T& t = static_cast<T&>(c);
      V v = get(t);
      detail::codec::read(v, j, ctx, hint);
      set(t, std::move(v));
    };
    f.write = [get, hint](const Component& c, WriteContext& ctx) {
      V v = get(static_cast<const T&>(c));
      return detail::codec::write(v, ctx, hint);
    };
    f.copy = [get, set](Component& dst, const Component& src, CloneContext& ctx) {
      T& t = static_cast<T&>(dst);
      V v = get(t);
      detail::codec::copy(v, get(static_cast<const T&>(src)), ctx);
      set(t, std::move(v));
    };
    return put(std::move(f));
  }
  // How the property added last is copied into a clone: straight from the original, where its
  // getter and setter would build lists and strings of their own only to set the same
  // value (the end must be what the getter and setter would have made).
  TypeBuilder& copiedBy(std::function<void(T& dst, const T& src)> copy) {
    ENGINE_ASSERT(_last, "copiedBy follows the property it is for");
    _last->copy = [copy = std::move(copy)](Component& dst, const Component& src, CloneContext&) {
      copy(static_cast<T&>(dst), static_cast<const T&>(src));
    };
    TypeRegistry::noteChange();
    return *this;
  }
  // A property through a getter and a setter of the type.
  template <class V, class C, class G, class S>
  TypeBuilder& property(std::string name, G (C::*getter)() const, void (C::*setter)(S),
                        FieldHint hint = FieldHint::None) {
    return property<V>(
        std::move(name), [getter](const T& t) { return V((t.*getter)()); },
        [setter](T& t, V v) { (t.*setter)(std::move(v)); }, hint);
  }

  template <class B>
  TypeBuilder& base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
    TypeRegistry::noteChange();
    _info._baseType = typeid(B);
    return *this;
  }

  template <class C, class R>
  TypeBuilder& operation(std::string name, R (C::*fn)()) {
    return addOperation<void>(std::move(name), [fn](Component& c, const OpValue&) {
      (static_cast<C&>(static_cast<T&>(c)).*fn)();
    });
  }
  template <class C, class R>
  TypeBuilder& operation(std::string name, R (C::*fn)() const) {
    return addOperation<void>(std::move(name), [fn](Component& c, const OpValue&) {
      (static_cast<const C&>(static_cast<T&>(c)).*fn)();
    });
  }
  template <class C, class R, class A>
  TypeBuilder& operation(std::string name, R (C::*fn)(A)) {
    return addOperation<A>(std::move(name), [fn](Component& c, const OpValue& v) {
      (static_cast<C&>(static_cast<T&>(c)).*fn)(detail::fromOpValue<A>(v));
    });
  }
  template <class C, class R, class A>
  TypeBuilder& operation(std::string name, R (C::*fn)(A) const) {
    return addOperation<A>(std::move(name), [fn](Component& c, const OpValue& v) {
      (static_cast<const C&>(static_cast<T&>(c)).*fn)(detail::fromOpValue<A>(v));
    });
  }

 private:
  template <class C, class M>
  TypeBuilder& add(std::string name, M C::*member, FieldHint hint) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the type or a base");
    FieldInfo f;
    f.name = std::move(name);
    f.hint = hint;
    f.read = [member, hint](Component& c, const Json& j, ReadContext& ctx) {
      detail::codec::read(static_cast<C&>(static_cast<T&>(c)).*member, j, ctx, hint);
    };
    f.write = [member, hint](const Component& c, WriteContext& ctx) {
      return detail::codec::write(static_cast<const C&>(static_cast<const T&>(c)).*member, ctx,
                                  hint);
    };
    f.copy = [member](Component& dst, const Component& src, CloneContext& ctx) {
      detail::codec::copy(static_cast<C&>(static_cast<T&>(dst)).*member,
                          static_cast<const C&>(static_cast<const T&>(src)).*member, ctx);
    };
    return put(std::move(f));
  }

  TypeBuilder& put(FieldInfo f) {
    TypeRegistry::noteChange();
    for (auto& existing : _info._fields) {
      if (existing.name == f.name) {
        existing = std::move(f);
        _last = &existing;
        return *this;
      }
    }
    _info._fields.push_back(std::move(f));
    _last = &_info._fields.back();
    return *this;
  }

  template <class A>
  TypeBuilder& addOperation(std::string name, std::function<void(Component&, const OpValue&)> fn) {
    auto op = std::make_shared<OperationInfo>();
    op->name = std::move(name);
    if constexpr (!std::is_void_v<A>) {
      op->arg = detail::argKindOf<A>();
      if constexpr (detail::argKindOf<A>() == ArgKind::Component) {
        using P = std::remove_const_t<std::remove_pointer_t<std::remove_cvref_t<A>>>;
        op->argCast = &castComponent<P>;
        op->argTypeName = detail::codec::labelOf(typeid(P));
      }
      if constexpr (std::is_enum_v<std::remove_cvref_t<A>>) {
        op->argEnum = std::type_index(typeid(std::remove_cvref_t<A>));
      }
    }
    op->invoke = std::move(fn);
    for (auto& existing : _info._operations) {
      if (existing->name == op->name) {
        existing = std::move(op);
        return *this;
      }
    }
    _info._operations.push_back(std::move(op));
    return *this;
  }

  TypeInfo& _info;
  FieldInfo* _last = nullptr;  // the field put last, for copiedBy
};

// Registers T under `name`; `reflect(TypeBuilder<T>&)` lists its fields and operations.
template <class T, class F>
const TypeInfo& registerComponent(std::string name, F&& reflect) {
  static_assert(std::is_base_of_v<Component, T>);
  std::function<std::unique_ptr<Component>()> factory;
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    factory = [] { return std::make_unique<T>(); };
  }
  TypeInfo& info =
      TypeRegistry::begin(std::move(name), typeid(T), std::move(factory), &castComponent<T>);
  TypeBuilder<T> builder(info);
  reflect(builder);
  return info;
}

// Registers a type declared with HR_COMPONENT.
template <class T>
const TypeInfo& registerComponent() {
  return registerComponent<T>(T::kTypeName, [](TypeBuilder<T>& t) { T::reflect(t); });
}

// Enum names for fields of type E: written by name, read by name or number.
template <class E>
void registerEnum(std::string name, std::initializer_list<std::pair<const char*, E>> values) {
  static_assert(std::is_enum_v<E>);
  EnumInfo info;
  info.name = std::move(name);
  for (const auto& [n, v] : values) info.values.emplace_back(n, static_cast<int64_t>(v));
  TypeRegistry::addEnum(typeid(E), std::move(info));
}

}  // namespace engine
