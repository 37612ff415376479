// SPDX-License-Identifier: MIT
// The audio folder's content kinds: the sound bank files under assets/audio/.
#pragma once

namespace engine {

void registerAudioTypes();

}  // namespace engine
