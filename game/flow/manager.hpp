// SPDX-License-Identifier: MIT
// A service the game controller waits for before the first level loads: it initialises
// when asked and reports Ready when it is done.
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/data/component_macro.hpp"

namespace game {

class Manager : public engine::Component {
  HR_COMPONENT(Manager)

 public:
  enum class Status { NotReady = 0, Initialization = 1, Ready = 2 };

  const std::string& ID() const { return _managerID; }
  Status CurrentStatus() const { return _currentStatus; }
  // Derived managers call the base first, then set Ready when their own set-up is done.
  virtual void initializeVirtual() { _currentStatus = Status::Initialization; }

 protected:
  void setStatus(Status status) { _currentStatus = status; }

  std::string _managerID = "manager";

 private:
  Status _currentStatus = Status::NotReady;
};

}  // namespace game
