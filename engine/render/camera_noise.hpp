// SPDX-License-Identifier: MIT
// Camera shake: a smooth wobble per axis for position and rotation, scaled by an amplitude
// gain and sped up by a frequency gain. Gains of 0 give no offset at all, exactly.
#pragma once

#include <array>
#include <vector>

#include "engine/math/math.hpp"

namespace engine {

struct NoiseWave {
  float frequency = 1.0f;  // Hz at a frequency gain of 1
  float amplitude = 0.0f;  // metres for position channels, degrees for rotation channels
  float phase = 0.0f;      // radians
};

// Each channel is a sum of sines at unrelated frequencies: smooth, with no period the eye
// can find, and never further from zero than the sum of its amplitudes.
struct NoiseProfile {
  // x, y, z in the camera's own axes.
  std::array<std::vector<NoiseWave>, 3> position;
  // Degrees about the camera's own x (pitch), y (yaw) and z (roll).
  std::array<std::vector<NoiseWave>, 3> rotation;

  // A hand-held feel: about 0.15 m and 1.2° at most at an amplitude gain of 1.
  static NoiseProfile handheld();

  Vector3 samplePosition(double t) const;
  Vector3 sampleRotation(double t) const;
  // The largest offset each channel can reach at an amplitude gain of 1.
  Vector3 positionBound() const;
  Vector3 rotationBound() const;
};

class CameraNoise {
 public:
  CameraNoise() : _profile(NoiseProfile::handheld()) {}

  float amplitudeGain() const { return _amplitudeGain; }
  void setAmplitudeGain(float g) { _amplitudeGain = g; }
  float frequencyGain() const { return _frequencyGain; }
  void setFrequencyGain(float g) { _frequencyGain = g; }
  const NoiseProfile& profile() const { return _profile; }
  void setProfile(NoiseProfile p) { _profile = std::move(p); }

  // The noise clock runs at dt × frequency gain, so a change of frequency keeps the phase
  // (no jump when a shake fades its gains).
  void advance(float dt) { _time += static_cast<double>(dt) * _frequencyGain; }
  double time() const { return _time; }
  bool active() const { return _amplitudeGain != 0.0f; }

  // In the camera's own axes (metres) and as Euler degrees; zero when the gain is 0.
  Vector3 positionOffset() const;
  Vector3 rotationOffset() const;

 private:
  float _amplitudeGain = 0.0f;
  float _frequencyGain = 0.0f;
  double _time = 0.0;
  NoiseProfile _profile;
};

}  // namespace engine
