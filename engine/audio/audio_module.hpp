// SPDX-License-Identifier: MIT
// Joins the audio to the frame: hands the output the real time that passed, so a null
// output's voices end on time while a device's pull themselves.
#pragma once

#include "engine/core/engine.hpp"

namespace engine {

class Audio;

class AudioModule final : public EngineModule {
 public:
  explicit AudioModule(Audio& audio) : _audio(audio) {}
  void update(float deltaTime, float unscaledDeltaTime) override;

 private:
  Audio& _audio;
};

}  // namespace engine
