// SPDX-License-Identifier: MIT
#include "game/utility/routine_extension.hpp"

#include "engine/core/component.hpp"

namespace game {

std::unordered_map<std::string, int>& RoutineExtension::table() {
  static std::unordered_map<std::string, int> runners;
  return runners;
}

void RoutineExtension::parallel(engine::Routine routine, engine::Component& parent,
                                const std::string& groupName) {
  ++table()[groupName];
  (void)parent.startRoutine(member(std::move(routine), groupName));
}

bool RoutineExtension::inProcess(const std::string& groupName) {
  auto it = table().find(groupName);
  return it != table().end() && it->second > 0;
}

engine::Routine RoutineExtension::member(engine::Routine routine, std::string groupName) {
  // A nested routine stops with its parent, and then this line is never reached.
  co_await std::move(routine);
  --table()[groupName];
}

}  // namespace game
