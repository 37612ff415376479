// SPDX-License-Identifier: MIT
// A text that shows the application's version ("v1.0.0"), as the settings panel's footer
// does, so that a player reporting a problem can say which build they play.
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/data/component_macro.hpp"

namespace game {

class UIVersionText : public engine::Component {
  HR_COMPONENT(UIVersionText)

 public:
  // The text for a version: `_format` with {0} replaced by it.
  std::string versionText(const std::string& version) const;

 protected:
  void onEnable() override;

 private:
  std::string _format = "v{0}";
};

}  // namespace game
