// SPDX-License-Identifier: MIT
#include "engine/audio/audio_module.hpp"

#include "engine/audio/audio.hpp"

namespace engine {

// Real time, not game time: slow motion slows the game, not the sounds already playing.
void AudioModule::update(float, float unscaledDeltaTime) { _audio.advance(unscaledDeltaTime); }

}  // namespace engine
