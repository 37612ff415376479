// SPDX-License-Identifier: MIT
// The character's fever settings and the fever hoop shown while fever lasts. The threshold
// test and everything fever changes on the other components belong to the Player's switch.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class Transform;
}

namespace game {

class Player;

class PlayerFeverMode : public engine::Component {
  HR_COMPONENT(PlayerFeverMode)

 public:
  // False from the first activation on: fever happens at most once a level.
  bool CanActivateFeverMode() const { return _canActivateFeverMode; }
  bool FeverModeIsActive() const { return _feverModeIsActive; }
  float FeverModeSpeed() const { return _feverModeSpeed; }
  // The stack size that starts fever; the fever display counts down towards it.
  int FeverModeHoopsCount() const { return _feverModeHoopsCount; }
  // Seconds of real time.
  float FeverModeDuration() const { return _feverModeDuration; }
  engine::Transform* FeverHoop() const { return _feverHoop.get(); }

  // Only the Player's fever switch calls this, after it has checked CanActivateFeverMode.
  // On: the fever hoop moves onto the skin and the end is timed in real time, so slow
  // motion never lengthens fever.
  void activate(bool state);

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  void putFeverHoopBack();

  bool _canActivateFeverMode = true;
  engine::Ref<engine::Transform> _feverHoop;
  float _feverModeSpeed = 1.0f;
  int _feverModeHoopsCount = 1;
  float _feverModeDuration = 1.0f;
  bool _feverModeIsActive = false;
  engine::Vector3 _defaultLocalPosition{0, 0, 0};
  engine::Ref<engine::Transform> _feverHoopDefaultParent;
  engine::Ref<Player> _player;
  engine::Tween _endCall;
};

}  // namespace game
