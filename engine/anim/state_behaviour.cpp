// SPDX-License-Identifier: MIT
// State behaviours and their registry by type name.
#include "engine/anim/state_behaviour.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>

namespace engine {

namespace {
// Maps type names to factories in one process-wide table and builds behaviour instances from it.
// Every registry method holds the table's mutex while it touches the map.
struct Registry {
  std::mutex mutex;
  std::map<std::string, StateBehaviourRegistry::Factory, std::less<>> factories;
};
// Built on first call, so static initialisers in other source files can already register here.
Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

bool StateBehaviour::configure(const nlohmann::json& fields, std::string& error) {
  // Null and {} pass and leave error untouched; {"speed": 2} is refused.
  if (fields.is_null() || (fields.is_object() && fields.empty())) return true;
  error = "this behaviour takes no fields";
  return false;
}

void StateBehaviourRegistry::add(std::string name, Factory factory) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.factories[std::move(name)] = std::move(factory);
}

void StateBehaviourRegistry::remove(std::string_view name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // Erased through the iterator because std::map::erase takes no string_view key before C++23.
  if (auto it = r.factories.find(name); it != r.factories.end()) r.factories.erase(it);
}

bool StateBehaviourRegistry::has(std::string_view name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.factories.find(name) != r.factories.end();
}

std::unique_ptr<StateBehaviour> StateBehaviourRegistry::create(std::string_view name) {
  // Copied out under the lock and run after it is released: a factory may then call the registry
  // without deadlocking, and a concurrent remove cannot destroy it mid-call.
  Factory factory;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.factories.find(name);
    if (it == r.factories.end()) return nullptr;
    factory = it->second;
  }
  // Calling an empty std::function would throw, so a name registered with one yields null.
  return factory ? factory() : nullptr;
}

std::vector<std::string> StateBehaviourRegistry::names() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> out;
  for (const auto& [name, f] : r.factories) out.push_back(name);
  return out;
}

}  // namespace engine
