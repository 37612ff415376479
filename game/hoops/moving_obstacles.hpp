// SPDX-License-Identifier: MIT
// The motions that bring obstacles to life: BlockMover slides its object out along an axis
// and back, PendulumLoop swings it about its local z axis. Both loop for as long as the
// object lives, built once when it wakes.
#pragma once

#include "engine/core/component.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"

namespace game {

class BlockMover : public engine::Component {
  HR_COMPONENT(BlockMover)

 public:
  // The timings as the loop uses them (stretched at random when asked to).
  float DurationForward() const { return _durationForward; }
  float DurationBack() const { return _durationBack; }
  float StartDelay() const { return _startDelay; }
  float UpPauseDelay() const { return _upPauseDelay; }
  float DownPauseDelay() const { return _downPauseDelay; }
  // Seconds of one whole cycle, the start delay included.
  float CycleDuration() const {
    return _startDelay + _durationForward + _upPauseDelay + _durationBack + _downPauseDelay;
  }

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  bool _randomize = false;
  engine::Vector3 _axis{0, 0, 0};
  float _offset = 1.0f;
  float _durationForward = 1.0f;
  float _durationBack = 1.0f;
  float _startDelay = 0.0f;
  float _upPauseDelay = 0.0f;
  float _downPauseDelay = 0.0f;
  engine::Ease _movementEase = engine::Ease::Linear;
  engine::Sequence _loop;
};

class PendulumLoop : public engine::Component {
  HR_COMPONENT(PendulumLoop)

 public:
  // The local Euler z angles of the two ends, wrapped into [-180, 180].
  float FromAngle() const { return _fromAngle; }
  float ToAngle() const { return _toAngle; }
  // The rest at the start of every cycle, drawn once in [0, _delay].
  float StartPause() const { return _startPause; }
  // Seconds of one whole cycle: the rest, the swing out and the swing back.
  float CycleDuration() const { return _startPause + 2.0f * _duration; }

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  float _angle = 0.0f;
  float _delay = 1.0f;
  float _duration = 1.0f;
  engine::Ease _ease = engine::Ease::Linear;

  float _fromAngle = 0.0f;
  float _toAngle = 0.0f;
  float _startPause = 0.0f;
  engine::Sequence _loop;
};

}  // namespace game
