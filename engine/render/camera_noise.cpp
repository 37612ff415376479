// SPDX-License-Identifier: MIT
// The built-in noise profile and its sampling.
#include "engine/render/camera_noise.hpp"

#include <cmath>

namespace engine {

namespace {

// Builds camera shake by summing sine waves for each axis, computed straight from the time given,
// with nothing carried over between samples. CameraNoise samples its profile at its own _time and
// scales the result by its amplitude gain. The bounds add up amplitudes instead, and so limit the
// profile's offsets before that gain.
float sample(const std::vector<NoiseWave>& waves, double t) {
  double sum = 0.0;
  for (const NoiseWave& w : waves) {
    // The time stays double through the sine, since a float would lose fine steps as it grows;
    // only the finished sum is narrowed.
    sum += w.amplitude * std::sin(2.0 * 3.14159265358979323846 * w.frequency * t + w.phase);
  }
  return static_cast<float>(sum);
}

// No sine exceeds 1 in size, so the sum cannot pass this total, though it may never reach it. For
// the handheld x position it is 0.08 + 0.04 + 0.02 = 0.14.
float bound(const std::vector<NoiseWave>& waves) {
  float sum = 0.0f;
  for (const NoiseWave& w : waves) sum += std::fabs(w.amplitude);
  return sum;
}

}  // namespace

NoiseProfile NoiseProfile::handheld() {
  NoiseProfile p;
  // Frequencies are far from integer ratios of each other so the sum never visibly repeats;
  // a slow large wave carries a faster small tremor.
  p.position[0] = {{0.37f, 0.08f, 0.0f}, {1.13f, 0.04f, 1.7f}, {3.71f, 0.02f, 4.1f}};
  p.position[1] = {{0.29f, 0.08f, 2.3f}, {1.31f, 0.05f, 0.6f}, {4.27f, 0.02f, 3.3f}};
  p.position[2] = {{0.23f, 0.04f, 5.1f}, {0.97f, 0.02f, 2.9f}};
  p.rotation[0] = {{0.41f, 0.6f, 0.9f}, {1.53f, 0.4f, 3.7f}, {4.93f, 0.2f, 1.1f}};
  p.rotation[1] = {{0.33f, 0.6f, 4.4f}, {1.19f, 0.4f, 2.2f}, {3.89f, 0.2f, 5.6f}};
  p.rotation[2] = {{0.27f, 0.3f, 1.4f}, {1.07f, 0.2f, 3.9f}};
  return p;
}

Vector3 NoiseProfile::samplePosition(double t) const {
  return {sample(position[0], t), sample(position[1], t), sample(position[2], t)};
}

Vector3 NoiseProfile::sampleRotation(double t) const {
  return {sample(rotation[0], t), sample(rotation[1], t), sample(rotation[2], t)};
}

Vector3 NoiseProfile::positionBound() const {
  return {bound(position[0]), bound(position[1]), bound(position[2])};
}

Vector3 NoiseProfile::rotationBound() const {
  return {bound(rotation[0]), bound(rotation[1]), bound(rotation[2])};
}

Vector3 CameraNoise::positionOffset() const {
  if (!active()) return Vec3::zero;
  return _profile.samplePosition(_time) * _amplitudeGain;
}

// Reads the same _time as positionOffset, so the two stay in step.
Vector3 CameraNoise::rotationOffset() const {
  if (!active()) return Vec3::zero;
  return _profile.sampleRotation(_time) * _amplitudeGain;
}

}  // namespace engine
