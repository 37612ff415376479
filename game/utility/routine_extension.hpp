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
  // Runs routine on parent as a member of the group. The member leaves its group however
  // it ends: finished, or stopped with its parent (disabled, deactivated, destroyed, or not
  // active and enabled when it is started), as every routine of a component stops then.
  static void parallel(engine::Routine routine, engine::Component& parent,
                       const std::string& groupName);
  // True while some routine of the group has not finished; false for a name never used.
  static bool inProcess(const std::string& groupName);
  // Group name → routines still running. Lives as long as the program; never cleared.
  static const std::unordered_map<std::string, int>& runners() { return table(); }

 private:
  // A routine's place in its group's count, given back when it is destroyed. It is a
  // parameter of the member routine, so it lives in the routine's frame from its creation
  // and goes with the frame however the routine ends, even one never started.
  class Membership {
   public:
    explicit Membership(std::string groupName);
    Membership(Membership&& other) noexcept;
    Membership(const Membership&) = delete;
    Membership& operator=(const Membership&) = delete;
    Membership& operator=(Membership&&) = delete;
    ~Membership();
    // Gives the place back now (a finished routine's frame may outlive its end).
    void leave();

   private:
    std::string _groupName;
    bool _held = false;
  };

  static std::unordered_map<std::string, int>& table();
  static engine::Routine member(engine::Routine routine, Membership membership);
};

}  // namespace game
