// SPDX-License-Identifier: MIT
#include "engine/data/scene_event.hpp"

#include <fmt/format.h>

#include "engine/data/field_codec.hpp"
#include "engine/data/type_registry.hpp"

namespace engine::detail {

namespace {
// Keeps an event's listeners, each pairing a component with one of its registered operations and a
// choice of argument: none, a fixed value or the event's own. Listeners bound by code and those
// read from JSON both pass through one check that the operation exists and can take the argument.
// The stored list can be written back to JSON, copied to a cloned owner with its references
// remapped, or invoked in order. Targets are held through references that may turn null, so
// writing and invoking skip listeners whose target is gone.
bool compatible(ArgKind given, ArgKind wanted) {
  if (given == wanted) return true;
  auto numeric = [](ArgKind k) { return k == ArgKind::Int || k == ArgKind::Float; };
  auto handle = [](ArgKind k) { return k == ArgKind::Object || k == ArgKind::Component; };
  // Besides equal kinds, the two number kinds go together, and so do the two reference kinds. An
  // Int event can feed a Float operation, but a Bool event cannot feed an Int one.
  return (numeric(given) && numeric(wanted)) || (handle(given) && handle(wanted));
}

// The operation's declared kind, not the JSON's own type, decides how the value is read.
OpValue readFixed(const Json& j, const OperationInfo& op, ReadContext& ctx) {
  using namespace codec;
  switch (op.arg) {
    case ArgKind::None:
      return {};
    case ArgKind::Bool:
      return readBool(j);
    case ArgKind::Int:
      // An enum argument is carried as an int, so the rest of the code treats it as an Int.
      if (op.argEnum) return static_cast<int>(readEnum(j, *op.argEnum));
      return static_cast<int>(readInteger(j, INT32_MIN, INT32_MAX));
    case ArgKind::Float:
      // The largest float is about 3.4e38, so a number within 3.0e38 stays finite when cast.
      return static_cast<float>(readNumber(j, 3.0e38));
    case ArgKind::String:
      return readString(j);
    case ArgKind::Object:
      return Ref<GameObject>(ctx.resolveObject(j));
    case ArgKind::Component:
      return Ref<Component>(ctx.resolveComponent(j, op.argCast, op.argTypeName));
  }
  return {};
}

// A value whose stored type differs from the operation's kind is written as that kind's default:
// an int held for a Float operation comes out as 0.0. The get_if tests keep std::get from
// throwing.
Json writeFixed(const OpValue& v, const OperationInfo& op, WriteContext& ctx) {
  switch (op.arg) {
    case ArgKind::None:
      return nullptr;
    case ArgKind::Bool:
      return std::get_if<bool>(&v) ? Json(std::get<bool>(v)) : Json(false);
    case ArgKind::Int: {
      int i = std::get_if<int>(&v) ? std::get<int>(v) : 0;
      return op.argEnum ? codec::writeEnum(i, *op.argEnum) : Json(i);
    }
    case ArgKind::Float:
      return std::get_if<float>(&v) ? Json(std::get<float>(v)) : Json(0.0f);
    case ArgKind::String:
      return std::get_if<std::string>(&v) ? Json(std::get<std::string>(v)) : Json("");
    case ArgKind::Object: {
      // A wrong type and a reference whose object is gone both end up as a reference to null.
      auto* o = std::get_if<Ref<GameObject>>(&v);
      return ctx.refTo(o ? o->get() : nullptr);
    }
    case ArgKind::Component: {
      auto* c = std::get_if<Ref<Component>>(&v);
      return ctx.refTo(c ? c->get() : nullptr, op.argCast);
    }
  }
  return nullptr;
}
}  // namespace

// Appends a listener only after every check passes, so a false return leaves the list as it was.
// In Fixed mode it checks that the operation takes an argument, not that the value has the
// matching type. `eventArg` matters in Event mode alone.
bool SceneEventBindings::addBound(Component& target, const std::string& operation, ArgMode mode,
                                  OpValue fixed, ArgKind eventArg, std::string& error) {
  const TypeInfo* type = TypeRegistry::of(target);
  if (!type) {
    error = fmt::format("{} is not a registered component type", target.typeName());
    return false;
  }
  auto op = type->findOperation(operation);
  if (!op) {
    error = fmt::format("{} has no operation \"{}\"", type->name(), operation);
    return false;
  }
  if (mode == ArgMode::Event) {
    // Tested before the operation's own kind, so an event without arguments gets this message
    // whatever the operation takes.
    if (eventArg == ArgKind::None) {
      error = "the event has no argument to pass";
      return false;
    }
    if (op->arg == ArgKind::None) {
      error = fmt::format("{}.{} takes no argument", type->name(), operation);
      return false;
    }
    if (!compatible(eventArg, op->arg)) {
      error = fmt::format("{}.{} takes {}, the event gives {}", type->name(), operation,
                          argKindName(op->arg), argKindName(eventArg));
      return false;
    }
  } else if (mode == ArgMode::None && op->arg != ArgKind::None) {
    // Reached when an operation needs an argument and the listener names no source for it. The
    // wording names the JSON keys because scene files come through here too.
    error = fmt::format("{}.{} takes {}: give an \"argument\" or \"useEventArgument\": true",
                        type->name(), operation, argKindName(op->arg));
    return false;
  } else if (mode == ArgMode::Fixed && op->arg == ArgKind::None) {
    error = fmt::format("{}.{} takes no argument", type->name(), operation);
    return false;
  }
  // The listener shares ownership of the operation but holds the type as a plain pointer, so the
  // type information must outlive it.
  _bound.push_back(Listener{Ref<Component>(&target), type, std::move(op), mode, std::move(fixed)});
  return true;
}

bool SceneEventBindings::bind(Component& target, const std::string& operation, std::string& error) {
  // No event kind is known here, and None mode does not look at it.
  return addBound(target, operation, ArgMode::None, {}, ArgKind::None, error);
}

bool SceneEventBindings::bind(Component& target, const std::string& operation, OpValue fixed,
                              std::string& error) {
  return addBound(target, operation, ArgMode::Fixed, std::move(fixed), ArgKind::None, error);
}

bool SceneEventBindings::bindEvent(Component& target, const std::string& operation,
                                   ArgKind eventArg, std::string& error) {
  return addBound(target, operation, ArgMode::Event, {}, eventArg, error);
}

// Replaces the whole list or nothing: any exception puts the previous listeners back. An empty
// array is valid and leaves no listeners.
void SceneEventBindings::readBindings(const Json& j, ReadContext& ctx, ArgKind eventArg) {
  if (!j.is_array()) throw DataError("expected a list of listeners");
  std::vector<Listener> previous = std::move(_bound);
  // A moved-from vector has unspecified contents, so it is emptied before addBound appends to it.
  _bound.clear();
  try {
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        const Json& l = j[i];
        if (!l.is_object()) throw DataError("expected a listener object");
        for (auto it = l.begin(); it != l.end(); ++it) {
          const std::string& k = it.key();
          // Unknown keys are refused so that a misspelt "argument" is reported and not silently
          // ignored.
          if (k != "target" && k != "component" && k != "operation" && k != "argument" &&
              k != "useEventArgument") {
            throw DataError(
                fmt::format("unknown key \"{}\" (a listener has \"target\", "
                            "\"component\", \"operation\", \"argument\", "
                            "\"useEventArgument\")",
                            k));
          }
        }
        auto need = [&](const char* key) -> const Json& {
          auto it = l.find(key);
          if (it == l.end()) throw DataError(fmt::format("the listener has no \"{}\"", key));
          return *it;
        };
        std::string typeName = codec::readString(need("component"));
        const TypeInfo* type = TypeRegistry::find(typeName);
        if (!type) throw DataError(fmt::format("unknown component type \"{}\"", typeName));
        std::string opName = codec::readString(need("operation"));
        // The type is looked up before the target because its caster is needed to resolve the
        // reference to the right component.
        Component* target = ctx.resolveComponent(need("target"), type->caster(), type->name());
        if (!target) throw DataError("the listener's \"target\" is null");
        auto op = type->findOperation(opName);
        if (!op) throw DataError(fmt::format("{} has no operation \"{}\"", type->name(), opName));
        ArgMode mode = ArgMode::None;
        OpValue fixed;
        auto useEvent = l.find("useEventArgument");
        // "useEventArgument": false counts the same as leaving the key out, so it may stand beside
        // an "argument".
        bool fromEvent = useEvent != l.end() && codec::readBool(*useEvent);
        auto arg = l.find("argument");
        if (fromEvent && arg != l.end()) {
          throw DataError("give either \"argument\" or \"useEventArgument\", not both");
        }
        if (fromEvent) {
          mode = ArgMode::Event;
        } else if (arg != l.end()) {
          mode = ArgMode::Fixed;
          if (op->arg == ArgKind::None) {
            throw DataError(fmt::format("{}.{} takes no argument", type->name(), opName));
          }
          try {
            fixed = readFixed(*arg, *op, ctx);
          } catch (const DataError& e) {
            // Names the key, so an error inside the value is told apart from one in the listener's
            // other fields.
            throw DataError(fmt::format("\"argument\": {}", e.what()));
          }
        }
        std::string error;
        // addBound looks up the type again from the target itself, so the listener stores the
        // target's own registered type and not the one named in the file.
        if (!addBound(*target, opName, mode, std::move(fixed), eventArg, error))
          throw DataError(error);
      } catch (const DataError& e) {
        // Passes on the position in the list with the error. Other exceptions skip this and go
        // straight to the outer handler, which restores the list as well.
        codec::rethrowAt(i, e);
      }
    }
  } catch (...) {
    // Drops the listeners read before the failure: if the third of five is bad, the first two go
    // too.
    _bound = std::move(previous);
    throw;
  }
}

}  // namespace engine::detail

namespace engine::detail {

Json SceneEventBindings::writeBindings(WriteContext& ctx) const {
  Json out = Json::array();
  for (const Listener& l : _bound) {
    Component* target = l.target.get();
    // Listeners with a dead target are left out, so the written list may be shorter than
    // boundCount().
    if (!target || !l.type || !l.operation) continue;
    Json j = Json::object();
    j["target"] = ctx.refTo(target, l.type->caster());
    j["component"] = l.type->name();
    j["operation"] = l.operation->name;
    // Mode None writes neither key, and readBindings takes the absence of both as None.
    if (l.mode == ArgMode::Fixed) j["argument"] = writeFixed(l.fixed, *l.operation, ctx);
    if (l.mode == ArgMode::Event) j["useEventArgument"] = true;
    out.push_back(std::move(j));
  }
  return out;
}

// Replaces this event's listeners with copies of the other's, with target and object arguments
// passed through the clone's mapping. The new list is built aside and moved in last, so `other` is
// not disturbed while it is read.
void SceneEventBindings::copyBindingsFrom(const SceneEventBindings& other, CloneContext& ctx) {
  auto remap = [&ctx](Object* o) { return o ? ctx.map(o) : nullptr; };
  std::vector<Listener> copied;
  copied.reserve(other._bound.size());
  for (const Listener& l : other._bound) {
    // Carries over the type, the shared operation, the mode and plain values such as numbers and
    // strings. Only references need changing below.
    Listener c = l;
    c.target = dynamic_cast<Component*>(remap(l.target.get()));
    // A fixed argument may itself refer to an object of the cloned tree, and without remapping the
    // copy would act on the original's object.
    if (auto* o = std::get_if<Ref<GameObject>>(&l.fixed)) {
      c.fixed = Ref<GameObject>(dynamic_cast<GameObject*>(remap(o->get())));
    } else if (auto* k = std::get_if<Ref<Component>>(&l.fixed)) {
      c.fixed = Ref<Component>(dynamic_cast<Component*>(remap(k->get())));
    }
    copied.push_back(std::move(c));
  }
  _bound = std::move(copied);
}

// Calls listeners in list order. Those bound during the call wait for the next raise, and clearing
// the list midway does not stop the current one.
void SceneEventBindings::invokeBound(const OpValue& eventArg) const {
  // Spares events without bound listeners the cost of copying the list.
  if (_bound.empty()) return;
  // A copy: a listener may rebind or destroy this event's owner.
  std::vector<Listener> listeners = _bound;
  for (const Listener& l : listeners) {
    // Resolved just before each call, not once for all, because an earlier listener may have
    // destroyed this target.
    Component* target = l.target.get();
    if (!target || !l.operation) continue;
    switch (l.mode) {
      case ArgMode::None:
        l.operation->invoke(*target, OpValue{});
        break;
      case ArgMode::Fixed:
        l.operation->invoke(*target, l.fixed);
        break;
      case ArgMode::Event:
        // The kinds were found compatible when the listener was bound, but not necessarily equal:
        // a Float operation may be handed an Int value here.
        l.operation->invoke(*target, eventArg);
        break;
    }
  }
}

}  // namespace engine::detail
