// SPDX-License-Identifier: MIT
// Where the mixer's frames go: a sound device through SDL, or nowhere. Headless runs, CI
// and machines without a device use the null output, which still pulls frames at the pace
// of real time so that voices end when they would have been heard ending.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if !defined(__EMSCRIPTEN__)
#include <thread>
#endif

namespace engine {

class Mixer;

// The rate every output runs at unless made otherwise: the sound device is opened at it
// (SDL converts to whatever the device wants), so sounds rendered ahead at it fit.
inline constexpr int kOutputSampleRate = 48000;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual std::string name() const = 0;
  // Still being opened: what is played waits until it is open (or has failed).
  virtual bool opening() const { return false; }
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

// An output that is opened on a thread of its own while the game goes on. Opening the sound
// device can take longer than the rest of a window's start: SDL probes for sound servers,
// and where none answers, shutting its audio down again waits on a device-watching thread
// that checks every tenth of a second. Until the opening is done nothing pulls the mixer:
// what is played waits on its voice at its first sample and is heard whole once the device
// starts, a few frames late. When no device opens, the null output takes over from then on.
// The outcome is taken on the game's thread, by advance(), and logged there: a failure as
// the same line as a device that failed at once, an opened device by a line kept out of the
// event log, so that a run with a device writes the event log of one that opened it before
// the first frame. Where there are no threads (the browser) the opening runs inside the
// constructor.
class DeferredAudioOutput final : public AudioOutput {
 public:
  // Returns the output, or null with the reason in `error`. Runs on the opening thread and
  // must touch nothing the game's thread uses.
  using Opener = std::function<std::unique_ptr<AudioOutput>(std::string& error)>;
  enum class State { Opening, Device, None };

  explicit DeferredAudioOutput(Opener open, int sampleRate = kOutputSampleRate, int channels = 2);
  ~DeferredAudioOutput() override;

  std::string name() const override;
  bool opening() const override { return _state == State::Opening; }
  int sampleRate() const override { return _sampleRate; }
  int channels() const override { return _channels; }
  void start(Mixer& mixer) override { _mixer = &mixer; }
  // Waits for an opening still under way, then closes what it opened.
  void close() override;
  void advance(double seconds) override;
  void lock() override;
  void unlock() override;

  State state() const { return _state; }

 private:
  // On the game's thread, once the opening is done: the device starts pulling the mixer, or
  // the null output does.
  void settle();

  const int _sampleRate;
  const int _channels;
  Mixer* _mixer = nullptr;
  State _state = State::Opening;
  // Written by the opening thread before `_done`, read by the game's thread after it.
  std::unique_ptr<AudioOutput> _opened;
  std::string _error;
  std::atomic<bool> _done{false};
#if !defined(__EMSCRIPTEN__)
  std::thread _thread;
#endif
  // What pulls the mixer once settled: the opened device or the null output.
  std::unique_ptr<AudioOutput> _current;
};

// Null, with the reason in `error`, when SDL has no audio driver or no device opens.
std::unique_ptr<AudioOutput> openSdlAudioOutput(std::string& error);
// The same device, opened by a DeferredAudioOutput. Call it once SDL's video is up: SDL's
// subsystems must not be started side by side.
std::unique_ptr<AudioOutput> openSdlAudioOutputDeferred();

}  // namespace engine
