// SPDX-License-Identifier: MIT
#include "engine/core/component.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/lifecycle.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {
// Ties a component to its object, the lifecycle and the routine scheduler. Each component takes a
// growing creation number, switching one on or off hands the callbacks to Lifecycle, and routines
// are started with the component as their owner.
uint64_t g_componentsCreated = 0;
}

Component::Component() : _sequence(++g_componentsCreated) {}

Component::~Component() = default;

// Needs an owning object, so it cannot be used in a constructor, where the pointer is still null.
Transform& Component::transform() const { return _gameObject->transform(); }
const std::string& Component::name() const { return _gameObject->name(); }

void Component::setEnabled(bool value) {
  if (!canDisable() || _enabled == value) return;
  _enabled = value;
  // Without an attached object only the flag changes.
  if (_gameObject && !_gameObject->isDetached()) detail::Lifecycle::syncComponent(*this);
}

RoutineHandle Component::startRoutine(Routine routine) {
  if (!isActiveAndEnabled()) {
    Log::warn("A routine cannot start on \"{}\": the component is not active and enabled.",
              _gameObject ? _gameObject->name() : std::string("?"));
    return {};
  }
  return engine::startRoutine(this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) { engine::stopRoutine(handle); }

void Component::stopAllRoutines() {
  // Does nothing when no Engine exists.
  if (Engine* e = Engine::tryCurrent()) e->routines().stopAll(this);
}

std::string Component::typeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // The demangler allocates with malloc, so the result must go to free.
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  std::string full = status == 0 && demangled ? demangled.get() : mangled;
  // Keeps what follows the last "::", so engine::Light becomes Light.
  auto pos = full.rfind("::");
  return pos == std::string::npos ? full : full.substr(pos + 2);
}

}  // namespace engine
