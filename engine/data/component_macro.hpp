// SPDX-License-Identifier: MIT
// HR_COMPONENT, all a component's header needs to be registered later. It stays this small
// on purpose: component headers are included everywhere, and the registry behind it drags in
// JSON and the field codecs, which only the .cpp that defines `reflect` has to see (include
// "engine/data/type_registry.hpp" there; it includes this file too).
#pragma once

#include <string>

namespace engine {

template <class T>
class TypeBuilder;

}  // namespace engine

// First thing in a component's class body: gives typeName() the registered name and
// declares `static void reflect(engine::TypeBuilder<Type>&)`, which, being a member, reaches
// the private fields. Leaves the access at private, the class default.
#define HR_COMPONENT(Type)                                    \
 public:                                                      \
  static constexpr const char* kTypeName = #Type;             \
  std::string typeName() const override { return kTypeName; } \
  static void reflect(::engine::TypeBuilder<Type>& type);     \
                                                              \
 private:
