// SPDX-License-Identifier: MIT
#include "engine/audio/audio_registration.hpp"

#include "engine/audio/sound_bank.hpp"

namespace engine {

void registerAudioTypes() { SoundBank::registerLoader(); }

}  // namespace engine
