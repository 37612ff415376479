// SPDX-License-Identifier: MIT
// An event whose listeners can be written in a scene file (a target component and the name
// of one of its registered operations) as well as added by code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/data/data_context.hpp"
#include "engine/data/operation.hpp"

namespace engine {

class TypeInfo;

namespace detail {

class SceneEventBindings {
 public:
  enum class ArgMode { None, Fixed, Event };
  struct Listener {
    Ref<Component> target;
    const TypeInfo* type = nullptr;  // the target's registered type
    std::shared_ptr<const OperationInfo> operation;
    ArgMode mode = ArgMode::None;
    OpValue fixed;
  };

  const std::vector<Listener>& boundListeners() const { return _bound; }
  size_t boundCount() const { return _bound.size(); }
  // Binds from code as a file would; false (with a reason) for an unknown operation or an
  // argument the operation cannot take.
  bool bind(Component& target, const std::string& operation, std::string& error);
  bool bind(Component& target, const std::string& operation, OpValue fixed, std::string& error);
  void clearBound() { _bound.clear(); }

  // For the field codec. `eventArg` is the kind of the event's own (first) argument.
  void readBindings(const Json& j, ReadContext& ctx, ArgKind eventArg);
  Json writeBindings(WriteContext& ctx) const;
  void copyBindingsFrom(const SceneEventBindings& other, CloneContext& ctx);

 protected:
  SceneEventBindings() = default;
  ~SceneEventBindings() = default;
  void invokeBound(const OpValue& eventArg) const;
  bool bindEvent(Component& target, const std::string& operation, ArgKind eventArg,
                 std::string& error);

 private:
  bool addBound(Component& target, const std::string& operation, ArgMode mode, OpValue fixed,
                ArgKind eventArg, std::string& error);
  std::vector<Listener> _bound;
};

template <class... Args>
constexpr ArgKind eventArgKind() {
  if constexpr (sizeof...(Args) == 0) {
    return ArgKind::None;
  } else {
    using First = std::tuple_element_t<0, std::tuple<Args...>>;
    return argKindOf<First>();
  }
}

}  // namespace detail

// Raising calls the bound listeners in the file's order, then the code listeners in the
// order they were added. A listener whose target was destroyed is skipped.
template <class... Args>
class SceneEvent : public Event<Args...>, public detail::SceneEventBindings {
 public:
  static constexpr ArgKind kEventArg = detail::eventArgKind<Args...>();

  SceneEvent() = default;

  void raise(Args... args) const {
    if constexpr (sizeof...(Args) == 0) {
      invokeBound(OpValue{});
    } else {
      invokeBound(firstValue(args...));
    }
    Event<Args...>::raise(args...);
  }
  void operator()(Args... args) const { raise(args...); }
  bool hasSubscribers() const { return boundCount() > 0 || Event<Args...>::hasSubscribers(); }

  bool bindEventArgument(Component& target, const std::string& operation, std::string& error) {
    if constexpr (sizeof...(Args) == 0) {
      error = "the event has no argument to pass";
      return false;
    } else {
      return bindEvent(target, operation, kEventArg, error);
    }
  }

 private:
  template <class A, class... Rest>
  static OpValue firstValue(const A& a, const Rest&...) {
    return detail::toOpValue(a);
  }
};

}  // namespace engine
