// SPDX-License-Identifier: MIT
// Routines run in named groups, so that scene wiring can ask whether any routine of a
// group is still going.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/core/routine.hpp"

namespace engine {
class Component;
}

namespace game {

class RoutineExtension {
 public:
  // Runs routine on parent as a member of the group. A routine that never finishes (its
  // parent disabled or destroyed first) keeps its group in process for good.
  static void parallel(engine::Routine routine, engine::Component& parent,
                       const std::string& groupName);
  // True while some routine of the group has not finished; false for a name never used.
  static bool inProcess(const std::string& groupName);
  // Group name → routines still running. Lives as long as the program; never cleared.
  static const std::unordered_map<std::string, int>& runners() { return table(); }

 private:
  static std::unordered_map<std::string, int>& table();
  static engine::Routine member(engine::Routine routine, std::string groupName);
};

}  // namespace game
