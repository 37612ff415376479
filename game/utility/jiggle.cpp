// SPDX-License-Identifier: MIT
#include "game/utility/jiggle.hpp"

#include <cmath>
#include <numbers>

#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"

namespace game {

void Jiggle::reflect(engine::TypeBuilder<Jiggle>& t) {
  t.field("_jiggling", &Jiggle::_jiggling)
      .field("_scaleAmount", &Jiggle::_scaleAmount)
      .field("_tiltDegrees", &Jiggle::_tiltDegrees)
      .field("_tempoMin", &Jiggle::_tempoMin)
      .field("_tempoMax", &Jiggle::_tempoMax)
      .operation("setJiggling", &Jiggle::setJiggling);
}

void Jiggle::awake() {
  _restScale = transform().localScale();
  _restRotation = transform().localRotation();
}

void Jiggle::setJiggling(bool state) {
  if (_jiggling == state) return;
  _jiggling = state;
  if (!state) {
    transform().setLocalScale(_restScale);
    transform().setLocalRotation(_restRotation);
  }
}

void Jiggle::update() {
  if (!_jiggling) return;
  if (!_drawn) {
    // Drawn on the first wobbling frame, not at load, so that jiggles that never start take
    // no numbers from the shared generator.
    _phase = engine::Random::range(0.0f, 1.0f);
    _tempo = engine::Random::range(std::min(_tempoMin, _tempoMax), std::max(_tempoMin, _tempoMax));
    _drawn = true;
  }
  _time += engine::Time::deltaTime();
  const float beat = 2.0f * std::numbers::pi_v<float> * (_time * _tempo + _phase);
  // A sharp thump and a slower sway, so that neighbouring speakers do not move as one.
  const float thump = std::pow(std::abs(std::sin(beat)), 3.0f);
  const float sway = std::sin(beat * 0.5f);
  transform().setLocalScale(_restScale * (1.0f + _scaleAmount * thump));
  transform().setLocalRotation(_restRotation * engine::euler({0, 0, _tiltDegrees * sway}));
}

}  // namespace game
