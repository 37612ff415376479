// SPDX-License-Identifier: MIT
#include "game/hoops/moving_obstacles.hpp"

#include "engine/core/random.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/tween/tweens.hpp"

namespace game {

namespace {

// Somewhere between the designer's value and half as long again, so that a row of movers
// drifts out of step; a zero timing stays zero.
float stretch(float seconds) { return engine::Random::range(seconds, seconds * 1.5f); }

// Into [-180, 180]: subtract 360 above 180, add 360 below -180.
float wrapEnd(float degrees) {
  if (degrees > 180.0f) return degrees - 360.0f;
  if (degrees < -180.0f) return degrees + 360.0f;
  return degrees;
}

}  // namespace

void BlockMover::reflect(engine::TypeBuilder<BlockMover>& t) {
  t.field("_randomize", &BlockMover::_randomize)
      .field("_axis", &BlockMover::_axis)
      .field("_offset", &BlockMover::_offset)
      .field("_durationForward", &BlockMover::_durationForward)
      .field("_durationBack", &BlockMover::_durationBack)
      .field("_startDelay", &BlockMover::_startDelay)
      .field("_upPauseDelay", &BlockMover::_upPauseDelay)
      .field("_downPauseDelay", &BlockMover::_downPauseDelay)
      .field("_movementEase", &BlockMover::_movementEase);
}

void BlockMover::awake() {
  if (_randomize) {
    _durationForward = stretch(_durationForward);
    _durationBack = stretch(_durationBack);
    _startDelay = stretch(_startDelay);
    _upPauseDelay = stretch(_upPauseDelay);
    _downPauseDelay = stretch(_downPauseDelay);
  }
  engine::Transform& t = transform();
  const engine::Vector3 start = t.localPosition();
  const engine::Vector3 far = start + _axis * _offset;
  _loop = engine::Tweens::sequence();
  _loop.appendInterval(_startDelay)
      .append(engine::Tweens::localMoveTo(t, far, _durationForward).setEase(_movementEase))
      .appendInterval(_upPauseDelay)
      .append(engine::Tweens::localMoveTo(t, start, _durationBack).setEase(_movementEase))
      .appendInterval(_downPauseDelay)
      .setLoops(-1, engine::LoopType::Restart)
      .setTarget(this);
}

void BlockMover::onDestroy() { _loop.kill(); }

void PendulumLoop::reflect(engine::TypeBuilder<PendulumLoop>& t) {
  t.field("_angle", &PendulumLoop::_angle)
      .field("_delay", &PendulumLoop::_delay)
      .field("_duration", &PendulumLoop::_duration)
      .field("_ease", &PendulumLoop::_ease);
}

void PendulumLoop::awake() {
  engine::Transform& t = transform();
  const engine::Vector3 e = engine::eulerAngles(t.localRotation());
  const float from = e.z - _angle * 0.5f;
  const float to = e.z + _angle * 0.5f;
  _fromAngle = wrapEnd(from);
  _toAngle = wrapEnd(to);
  _startPause = engine::Random::range(0.0f, _delay);
  t.setLocalRotation(engine::euler(e.x, e.y, _fromAngle));
  // The angle itself is tweened through the arc as set, unwrapped, so that neither a swing
  // across the wrap at 180 degrees nor one wider than half a turn takes the other way round.
  engine::Transform* target = &t;
  auto swing = [target, e](float a, float b, float seconds) {
    return engine::Tweens::valueTo(*target, a, b, seconds, [target, e](float z) {
      target->setLocalRotation(engine::euler(e.x, e.y, z));
    });
  };
  _loop = engine::Tweens::sequence();
  _loop.appendInterval(_startPause)
      .append(swing(from, to, _duration).setEase(_ease))
      .append(swing(to, from, _duration).setEase(_ease))
      .setLoops(-1, engine::LoopType::Restart)
      .setTarget(this);
}

void PendulumLoop::onDestroy() { _loop.kill(); }

}  // namespace game
