// SPDX-License-Identifier: MIT
// A procedural wobble of scale and tilt (a loudspeaker's thump, a dancer's bounce). Each
// jiggle draws its own phase and tempo from the shared random generator when it is first
// switched on, so that a seeded run wobbles the same way every time.
#pragma once

#include "engine/core/component.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"

namespace game {

class Jiggle : public engine::Component {
  HR_COMPONENT(Jiggle)

 public:
  bool Jiggling() const { return _jiggling; }
  void setJiggling(bool state);

 protected:
  void awake() override;
  void update() override;

 private:
  bool _jiggling = false;
  // Scale swings by this fraction; tilt by these degrees.
  float _scaleAmount = 0.08f;
  float _tiltDegrees = 4.0f;
  // Beats a second, drawn from the range.
  float _tempoMin = 1.6f;
  float _tempoMax = 2.4f;

  engine::Vector3 _restScale{1, 1, 1};
  engine::Quaternion _restRotation{1, 0, 0, 0};
  float _phase = 0.0f;
  float _tempo = 2.0f;
  float _time = 0.0f;
  bool _drawn = false;
};

}  // namespace game
