// SPDX-License-Identifier: MIT
// How each kind of member is read from JSON, written back and copied into a clone. The type
// of the member picks the kind; a hint says "colour" or "layer mask" where the C++ type alone
// cannot (a Vector4 colour, an integer mask).
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/data_context.hpp"
#include "engine/data/field_hint.hpp"
#include "engine/data/layer_names.hpp"
#include "engine/data/scene_event.hpp"
#include "engine/math/math.hpp"

namespace engine {

// Specialise to true for a colour type whose members are not named r, g, b, a.
template <class T>
struct IsColorType : std::false_type {};

namespace detail::codec {

// These traits are false by default, and a partial specialisation picks out one container or
// handle template, so the `if constexpr` chains in read, write and copy can ask what shape a
// member has.
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
// Target is the pointed-to type: read fills a plain Target* and assigns it to the Ref, so handles
// share the rules of raw pointers.
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<AssetRef<T>> : std::true_type {
  using Asset = T;
};

// A value record written as a JSON object: the type lists its members once, by name, in a
// static `recordFields(f)` that calls `f("Name", &T::Name)` for each (`f("Tint", &T::Tint,
// FieldHint::Color)` for a Vector4 written as a colour), and marks itself with
// `static constexpr bool kSerialisedRecord = true`.
template <class T>
concept SerialisedRecord = requires {
  requires T::kSerialisedRecord;
};

// Holds for a type whose r, g, b and a can be named on a value. Only the names are checked, not
// their types.
template <class T>
concept RgbaMembers = requires(T c) {
  c.r;
  c.g;
  c.b;
  c.a;
};
// Vector4 and Quaternion are ruled out by name, so even if they offer r, g, b, a they keep their
// own branches: a Vector4 is a colour only by hint, and a Quaternion is a rotation.
template <class T>
constexpr bool isColor = IsColorType<T>::value || (RgbaMembers<T> && !std::is_same_v<T, Vector4> &&
                                                   !std::is_same_v<T, Quaternion>);
// Covers GameObject as well as components. read and write therefore test for GameObject* first,
// since the context resolves objects and components by different calls, while copy handles both in
// one branch.
template <class T>
constexpr bool isObjectPointer = std::is_pointer_v<T> &&
                                 (std::is_base_of_v<Component, std::remove_pointer_t<T>> ||
                                  std::is_same_v<std::remove_pointer_t<T>, GameObject>);

// Non-template parts, in field_codec.cpp. Each throws DataError with the bare reason.
bool readBool(const Json& j);
int64_t readInteger(const Json& j, int64_t lo, int64_t hi);
uint64_t readUnsigned(const Json& j, uint64_t hi);
double readNumber(const Json& j, double limit);
std::string readString(const Json& j);
void readFloats(const Json& j, float* out, size_t n, const char* what);
Quaternion readRotation(const Json& j);
Json writeRotation(const Quaternion& q);
void readColor(const Json& j, float out[4]);
Json writeColor(const float rgba[4]);
uint32_t readLayerMask(const Json& j, const LayerNames& layers);
Json writeLayerMask(uint32_t mask, const LayerNames& layers);
int64_t readEnum(const Json& j, std::type_index type);
Json writeEnum(int64_t value, std::type_index type);
const Json& element(const Json& j, size_t i);
// Never returns, so a catch block that calls it cannot fall through and carry on with a half-read
// element.
[[noreturn]] void rethrowAt(size_t index, const DataError& e);
std::string labelOf(std::type_index type);

// Declared ahead because the templates call each other: a list of records goes from read to
// readElements to read to readRecord. Argument-dependent lookup would search namespace engine for
// the context but not detail::codec, so these declarations must come before the first use.
template <class M>
void read(M& m, const Json& j, ReadContext& ctx, FieldHint hint);
template <class M>
Json write(const M& m, WriteContext& ctx, FieldHint hint);
template <class M>
void copy(M& dst, const M& src, CloneContext& ctx);
template <class M>
void readRecord(M& m, const Json& j, ReadContext& ctx);

// `out` must point at n constructed elements. Elements are read in order and the first failure
// stops the loop with the earlier ones already overwritten, which is why callers pass a temporary.
template <class E>
void readElements(E* out, size_t n, const Json& j, ReadContext& ctx, FieldHint hint) {
  for (size_t i = 0; i < n; ++i) {
    try {
      read(out[i], element(j, i), ctx, hint);
    } catch (const DataError& e) {
      // Each level of nesting passes its own index on the way out, so an error in a list of lists
      // goes through here once for the inner list and once for the outer.
      rethrowAt(i, e);
    }
  }
}

// Members the object leaves out keep their values; an unknown key is refused, as in every
// other object of a file. A temporary, so that an error half-way leaves the record as it was.
template <class M>
void readRecord(M& m, const Json& j, ReadContext& ctx) {
  if (!j.is_object()) throw DataError("expected an object");
  M record = m;
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    // recordFields cannot be stopped early, so the whole member list is walked for each key and
    // `known` makes the calls after a match return at once. The lambda is generic because each
    // member pointer has its own type, and the default hint serves entries that give only a name
    // and a pointer.
    M::recordFields([&](const char* name, auto member, FieldHint memberHint = FieldHint::None) {
      if (known || it.key() != name) return;
      known = true;
      try {
        read(record.*member, it.value(), ctx, memberHint);
      } catch (const DataError& e) {
        // Prefixes build up from the inside out: a reason R in member B of a record held in member
        // A arrives as "A: B: R".
        throw DataError(std::string(name) + ": " + e.what());
      }
    });
    if (!known) throw DataError("unknown member \"" + it.key() + "\"");
  }
  m = std::move(record);
}

template <class M>
void read(M& m, const Json& j, ReadContext& ctx, FieldHint hint) {
  // The first matching branch wins and the others are discarded at compile time, so order matters:
  // bool has to be tested before the integers, because std::is_integral_v<bool> is true.
  if constexpr (std::is_base_of_v<SceneEventBindings, M>) {
    m.readBindings(j, ctx, M::kEventArg);
  } else if constexpr (SerialisedRecord<M>) {
    readRecord(m, j, ctx);
  } else if constexpr (IsVector<M>::value) {
    if (!j.is_array()) throw DataError("expected a list");
    // A temporary, so that an error half-way leaves the member as it was.
    M items(j.size());
    // std::vector<bool> packs its bits and has no data() or real bool& to hand to readElements, so
    // its elements are assigned one by one.
    if constexpr (std::is_same_v<typename M::value_type, bool>) {
      for (size_t i = 0; i < j.size(); ++i) {
        try {
          items[i] = readBool(j[i]);
        } catch (const DataError& e) {
          rethrowAt(i, e);
        }
      }
    } else {
      // The hint given for the list applies to each element, so a list of Vector4 hinted as Color
      // reads every entry as a colour.
      readElements(items.data(), items.size(), j, ctx, hint);
    }
    m = std::move(items);
  } else if constexpr (IsArray<M>::value) {
    // A fixed array takes exactly its own length: for std::array<float, 3> a list of 2 or 4 is
    // refused.
    if (!j.is_array() || j.size() != m.size()) {
      throw DataError("expected a list of " + std::to_string(m.size()));
    }
    // Starts from the current values, unlike the vector branch, whose elements start default-made.
    // For an array of records, members left out of an element therefore keep what that element
    // held before.
    M items = m;
    readElements(items.data(), items.size(), j, ctx, hint);
    m = std::move(items);
  } else if constexpr (std::is_same_v<M, bool>) {
    m = readBool(j);
  } else if constexpr (std::is_enum_v<M>) {
    m = static_cast<M>(readEnum(j, typeid(M)));
  } else if constexpr (std::is_integral_v<M>) {
    if (hint == FieldHint::LayerMask) {
      static_assert(sizeof(M) >= 4, "a layer mask needs 32 bits");
      m = static_cast<M>(readLayerMask(j, ctx.layers()));
    } else if constexpr (std::is_signed_v<M>) {
      // The limits come from the member's own type, so for an int32_t they are -2147483648 and
      // 2147483647, and the cast loses nothing within them.
      m = static_cast<M>(
          readInteger(j, std::numeric_limits<M>::min(), std::numeric_limits<M>::max()));
    } else {
      m = static_cast<M>(readUnsigned(j, std::numeric_limits<M>::max()));
    }
  } else if constexpr (std::is_floating_point_v<M>) {
    // For a float the limit is about 3.4e38, the largest finite float, because the number is read
    // as a double, which reaches much further.
    m = static_cast<M>(readNumber(j, static_cast<double>(std::numeric_limits<M>::max())));
  } else if constexpr (std::is_same_v<M, std::string>) {
    m = readString(j);
  } else if constexpr (std::is_same_v<M, Vector2>) {
    // The vector branches write through &m.x as an array, so x, y, z and w must be consecutive
    // floats in that order.
    readFloats(j, &m.x, 2, "2-vector");
  } else if constexpr (std::is_same_v<M, Vector3>) {
    readFloats(j, &m.x, 3, "3-vector");
  } else if constexpr (std::is_same_v<M, Vector4>) {
    if (hint == FieldHint::Color) {
      // Read into a local first, so a refused colour leaves the member unchanged.
      float c[4];
      readColor(j, c);
      m = Vector4(c[0], c[1], c[2], c[3]);
    } else {
      readFloats(j, &m.x, 4, "4-vector");
    }
  } else if constexpr (std::is_same_v<M, Quaternion>) {
    m = readRotation(j);
  } else if constexpr (isColor<M>) {
    float c[4];
    readColor(j, c);
    m.r = c[0];
    m.g = c[1];
    m.b = c[2];
    m.a = c[3];
  } else if constexpr (std::is_same_v<M, GameObject*>) {
    m = ctx.resolveObject(j);
  } else if constexpr (isObjectPointer<M>) {
    using T = std::remove_pointer_t<M>;
    // The context is not a template, so the wanted type travels as the castComponent<T> function,
    // with a label made from the type.
    m = static_cast<T*>(ctx.resolveComponent(j, &castComponent<T>, labelOf(typeid(T))));
  } else if constexpr (IsRef<M>::value) {
    // Goes through the GameObject* or component branch above. The handle is assigned only after
    // that succeeds, so an error leaves it as it was.
    typename IsRef<M>::Target* p = nullptr;
    read(p, j, ctx, hint);
    m = p;
  } else if constexpr (IsAssetRef<M>::value) {
    using T = typename IsAssetRef<M>::Asset;
    // null clears the reference. Otherwise the path is kept beside the loaded asset, because write
    // puts the path back in the file.
    if (j.is_null()) {
      m.reset();
    } else {
      std::string path = readString(j);
      // The static cast does no check: it relies on loadAsset returning an asset of the very type
      // named by typeid(T).
      m = M(path, std::static_pointer_cast<T>(ctx.loadAsset(typeid(T), path)));
    }
  } else {
    // The condition depends on M, so it fails only when a member of an unsupported type is really
    // instantiated, not whenever the header is included.
    static_assert(sizeof(M) == 0, "this member type cannot be a serialised field");
  }
}

template <class M>
Json write(const M& m, WriteContext& ctx, FieldHint hint) {
  // Takes the same kinds in the same order as read; a kind added to one needs its branch in the
  // other, or its files cannot be read back.
  if constexpr (std::is_base_of_v<SceneEventBindings, M>) {
    return m.writeBindings(ctx);
  } else if constexpr (SerialisedRecord<M>) {
    Json out = Json::object();
    // Every listed member is written, even one at its default value, and keys are inserted in the
    // order recordFields gives them.
    M::recordFields([&](const char* name, auto member, FieldHint memberHint = FieldHint::None) {
      out[name] = write(m.*member, ctx, memberHint);
    });
    return out;
  } else if constexpr (IsVector<M>::value || IsArray<M>::value) {
    Json out = Json::array();
    for (const auto& e : m) {
      if constexpr (std::is_same_v<M, std::vector<bool>>) {
        out.push_back(static_cast<bool>(e));
      } else {
        out.push_back(write(e, ctx, hint));
      }
    }
    return out;
  } else if constexpr (std::is_same_v<M, bool>) {
    return m;
  } else if constexpr (std::is_enum_v<M>) {
    return writeEnum(static_cast<int64_t>(m), typeid(M));
  } else if constexpr (std::is_integral_v<M>) {
    if (hint == FieldHint::LayerMask) return writeLayerMask(static_cast<uint32_t>(m), ctx.layers());
    return m;
  } else if constexpr (std::is_floating_point_v<M>) {
    return m;
  } else if constexpr (std::is_same_v<M, std::string>) {
    return m;
  } else if constexpr (std::is_same_v<M, Vector2>) {
    return Json::array({m.x, m.y});
  } else if constexpr (std::is_same_v<M, Vector3>) {
    return Json::array({m.x, m.y, m.z});
  } else if constexpr (std::is_same_v<M, Vector4>) {
    return Json::array({m.x, m.y, m.z, m.w});
  } else if constexpr (std::is_same_v<M, Quaternion>) {
    return writeRotation(m);
  } else if constexpr (isColor<M>) {
    // The casts let a colour type store its channels as something other than float.
    const float c[4] = {static_cast<float>(m.r), static_cast<float>(m.g), static_cast<float>(m.b),
                        static_cast<float>(m.a)};
    return writeColor(c);
  } else if constexpr (std::is_same_v<M, GameObject*>) {
    return ctx.refTo(m);
  } else if constexpr (isObjectPointer<M>) {
    using T = std::remove_pointer_t<M>;
    return ctx.refTo(static_cast<const Component*>(m), &castComponent<T>);
  } else if constexpr (IsRef<M>::value) {
    return write(m.get(), ctx, hint);
  } else if constexpr (IsAssetRef<M>::value) {
    // An empty reference becomes null, which read turns back into reset().
    if (!m) return nullptr;
    return m.path();
  } else {
    static_assert(sizeof(M) == 0, "this member type cannot be a serialised field");
  }
}

template <class M>
void copy(M& dst, const M& src, CloneContext& ctx) {
  // No hint is needed, since values go from member to member without a written form. Unlike read,
  // this writes straight into dst, so a throw can leave it partly copied and the caller has to
  // discard the clone.
  if constexpr (std::is_base_of_v<SceneEventBindings, M>) {
    dst.copyBindingsFrom(src, ctx);
  } else if constexpr (SerialisedRecord<M>) {
    M::recordFields([&](const char*, auto member, FieldHint = FieldHint::None) {
      copy(dst.*member, src.*member, ctx);
    });
  } else if constexpr (IsVector<M>::value) {
    if constexpr (std::is_same_v<M, std::vector<bool>>) {
      dst = src;
    } else {
      // Copied element by element rather than by assignment, because elements may be references,
      // or records holding them, that must be mapped to the clone.
      dst.resize(src.size());
      for (size_t i = 0; i < src.size(); ++i) copy(dst[i], src[i], ctx);
    }
  } else if constexpr (IsArray<M>::value) {
    for (size_t i = 0; i < src.size(); ++i) copy(dst[i], src[i], ctx);
  } else if constexpr (isObjectPointer<M>) {
    using T = std::remove_pointer_t<M>;
    // Null stays null. Otherwise map gives the copy for something inside the cloned tree and the
    // same pointer for something outside it. The const_cast is there because map takes a non-const
    // pointer, and the dynamic_cast returns from Object to the member's type.
    dst = src ? dynamic_cast<T*>(ctx.map(const_cast<std::remove_const_t<T>*>(src))) : nullptr;
  } else if constexpr (IsRef<M>::value) {
    using T = typename IsRef<M>::Target;
    T* p = src.get();
    // p is both source and destination, which works because the pointer branch reads it fully
    // before assigning.
    copy(p, p, ctx);
    dst = p;
  } else {
    // Everything else, such as numbers, strings, vectors, colours and asset references, holds no
    // pointer into the tree, so plain assignment is enough.
    dst = src;
  }
}

}  // namespace detail::codec
}  // namespace engine
