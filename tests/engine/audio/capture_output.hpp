// SPDX-License-Identifier: MIT
// An audio output that keeps what the mixer renders, mono, so that a test can hear what
// played: each advance renders that much time at the output's rate.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_output.hpp"
#include "engine/audio/mixer.hpp"

namespace engine::test {

class CaptureOutput final : public AudioOutput {
 public:
  CaptureOutput(std::vector<float>& heard, int rate) : _heard(heard), _rate(rate) {}
  std::string name() const override { return "capture"; }
  int sampleRate() const override { return _rate; }
  int channels() const override { return 1; }
  void start(Mixer& mixer) override { _mixer = &mixer; }
  void close() override { _mixer = nullptr; }
  void advance(double seconds) override {
    std::vector<float> piece(static_cast<size_t>(std::lround(seconds * _rate)));
    _mixer->render(piece.data(), piece.size());
    _heard.insert(_heard.end(), piece.begin(), piece.end());
  }

 private:
  std::vector<float>& _heard;
  int _rate;
  Mixer* _mixer = nullptr;
};

}  // namespace engine::test
