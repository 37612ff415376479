// SPDX-License-Identifier: MIT
// The fever display: a pulsing hint counting the hoops still needed for fever mode, then a
// meter that drains while fever mode lasts.
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/tween/tween.hpp"
#include "game/ui/ui_element.hpp"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class PlayerFeverMode;

class UIFeverMode : public engine::Component, public IUIElement {
  HR_COMPONENT(UIFeverMode)

 public:
  // The character's fever settings, handed over when the run starts.
  void manualInitialization(PlayerFeverMode* feverMode);
  void updateHoopsCount(int hoopsCount);
  // Seconds of game time.
  void activateFever(float duration);

  void show() override;
  void hide() override;
  void reset() override;

  bool isHintPulsing() const { return _hintTween.isPlaying(); }
  bool isDraining() const { return _feverTween.isActive(); }

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  engine::Ref<engine::Image> _filledImage;
  int _hoopsToShowHint = 3;
  std::string _hintString = "more hoops!";
  engine::Ref<engine::Text> _hintLabel;
  engine::Ref<PlayerFeverMode> _playerFeverMode;
  engine::Tween _hintTween;
  engine::Tween _feverTween;
};

}  // namespace game
