// SPDX-License-Identifier: MIT
// Where the mixer's frames go: a sound device through SDL, or nowhere. Headless runs, CI
// and machines without a device use the null output, which still pulls frames at the pace
// of real time so that voices end when they would have been heard ending.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Mixer;

// The rate every output runs at unless made otherwise: the sound device is opened at it
// (SDL converts to whatever the device wants), so sounds rendered ahead at it fit.
inline constexpr int kOutputSampleRate = 48000;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual std::string name() const = 0;
  virtual int sampleRate() const = 0;
  virtual int channels() const = 0;
  // Starts pulling frames from `mixer`, which must outlive the output's pulling (close()
  // or destruction ends it).
  virtual void start(Mixer& mixer) = 0;
  virtual void close() = 0;
  // Called once a frame on the game's thread with the real seconds that passed.
  virtual void advance(double /*seconds*/) {}
  // While locked the mixer is not rendering, so its voices can be reset safely.
  virtual void lock() {}
  virtual void unlock() {}
};

class NullAudioOutput final : public AudioOutput {
 public:
  explicit NullAudioOutput(int sampleRate = kOutputSampleRate, int channels = 2);
  std::string name() const override { return "null"; }
  int sampleRate() const override { return _sampleRate; }
  int channels() const override { return _channels; }
  void start(Mixer& mixer) override { _mixer = &mixer; }
  void close() override { _mixer = nullptr; }
  void advance(double seconds) override;

 private:
  int _sampleRate;
  int _channels;
  Mixer* _mixer = nullptr;
  double _owed = 0.0;  // frames not yet pulled, carried between frames
  std::vector<float> _scratch;
};

// Null, with the reason in `error`, when SDL has no audio driver or no device opens.
std::unique_ptr<AudioOutput> openSdlAudioOutput(std::string& error);

}  // namespace engine
