// SPDX-License-Identifier: MIT
#include "game/utility/routine_extension.hpp"

#include "engine/core/component.hpp"

namespace game {

std::unordered_map<std::string, int>& RoutineExtension::table() {
  static std::unordered_map<std::string, int> runners;
  return runners;
}

RoutineExtension::Membership::Membership(std::string groupName)
    : _groupName(std::move(groupName)), _held(true) {
  ++table()[_groupName];
}

RoutineExtension::Membership::Membership(Membership&& other) noexcept
    : _groupName(std::move(other._groupName)), _held(other._held) {
  other._held = false;
}

RoutineExtension::Membership::~Membership() { leave(); }

void RoutineExtension::Membership::leave() {
  if (_held) --table()[_groupName];
  _held = false;
}

void RoutineExtension::parallel(engine::Routine routine, engine::Component& parent,
                                const std::string& groupName) {
  (void)parent.startRoutine(member(std::move(routine), Membership(groupName)));
}

bool RoutineExtension::inProcess(const std::string& groupName) {
  auto it = table().find(groupName);
  return it != table().end() && it->second > 0;
}

engine::Routine RoutineExtension::member(engine::Routine routine, Membership membership) {
  // Stopped with its parent, a routine never reaches the line after its await: then the
  // count goes down when `membership` goes with the frame.
  co_await std::move(routine);
  membership.leave();
}

}  // namespace game
