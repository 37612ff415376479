// SPDX-License-Identifier: MIT
// What a menu and every element inside it can do when the menu registry asks.
#pragma once

namespace game {

class IUIElement {
 public:
  virtual ~IUIElement() = default;
  virtual void hide() = 0;
  virtual void show() = 0;
  virtual void reset() = 0;
};

}  // namespace game
