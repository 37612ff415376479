// SPDX-License-Identifier: MIT
#include "engine/audio/audio_output.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/mixer.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {

// About 11 ms at 48 kHz: short enough that a chime lands on its frame, long enough that a
// busy software renderer does not starve the device.
constexpr int kDeviceFrames = 512;
// The null output pulls in pieces of this size, allocated once.
constexpr size_t kScratchFrames = 1024;

class SdlAudioOutput final : public AudioOutput {
 public:
  ~SdlAudioOutput() override {
    close();
    if (_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return false;
    }
    _subsystem = true;
    SDL_AudioSpec want{};
    want.freq = kOutputSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = &SdlAudioOutput::callback;
    want.userdata = this;
    // No changes allowed: SDL converts to whatever the device wants, so the callback always
    // gets float stereo at the rate asked for.
    _device = SDL_OpenAudioDevice(nullptr, 0, &want, &_spec, 0);
    if (_device == 0) {
      error = SDL_GetError();
      return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    _driver = driver ? driver : "unknown";
    return true;
  }

  std::string name() const override { return "SDL (" + _driver + ")"; }
  int sampleRate() const override { return _spec.freq; }
  int channels() const override { return _spec.channels; }

  void start(Mixer& mixer) override {
    SDL_LockAudioDevice(_device);
    _mixer = &mixer;
    SDL_UnlockAudioDevice(_device);
    SDL_PauseAudioDevice(_device, 0);
  }

  void close() override {
    if (_device == 0) return;
    // Returns once the callback has finished: nothing reads the mixer after this.
    SDL_CloseAudioDevice(_device);
    _device = 0;
    _mixer = nullptr;
  }

  void lock() override {
    if (_device) SDL_LockAudioDevice(_device);
  }
  void unlock() override {
    if (_device) SDL_UnlockAudioDevice(_device);
  }

 private:
  static void callback(void* user, Uint8* stream, int bytes) {
    auto* self = static_cast<SdlAudioOutput*>(user);
    auto* out = reinterpret_cast<float*>(stream);
    const size_t frames = static_cast<size_t>(bytes) / (sizeof(float) * self->_spec.channels);
    if (self->_mixer) {
      self->_mixer->render(out, frames);
    } else {
      std::fill(out, out + frames * self->_spec.channels, 0.0f);
    }
  }

  SDL_AudioDeviceID _device = 0;
  SDL_AudioSpec _spec{};
  std::string _driver;
  Mixer* _mixer = nullptr;
  bool _subsystem = false;
};

}  // namespace

NullAudioOutput::NullAudioOutput(int sampleRate, int channels)
    : _sampleRate(sampleRate), _channels(channels), _scratch(kScratchFrames * channels) {}

void NullAudioOutput::advance(double seconds) {
  if (!_mixer || !(seconds > 0.0)) return;
  // A stall (a debugger, a slow first frame) should not replay seconds of sound at once.
  _owed += std::min(seconds, 1.0) * _sampleRate;
  while (_owed >= 1.0) {
    const size_t frames = std::min(kScratchFrames, static_cast<size_t>(_owed));
    _mixer->render(_scratch.data(), frames);
    _owed -= static_cast<double>(frames);
  }
}

std::unique_ptr<AudioOutput> openSdlAudioOutput(std::string& error) {
  auto out = std::make_unique<SdlAudioOutput>();
  if (!out->open(error)) return nullptr;
  return out;
}

std::unique_ptr<AudioOutput> openSdlAudioOutputDeferred() {
  return std::make_unique<DeferredAudioOutput>([](std::string& error) {
    std::unique_ptr<AudioOutput> out = openSdlAudioOutput(error);
#if !defined(__EMSCRIPTEN__)
    // SDL keeps this thread's error text in thread-local storage that only its own threads
    // free on exit; the opening thread is ours, so it frees it before it ends.
    SDL_TLSCleanup();
#endif
    return out;
  });
}

DeferredAudioOutput::DeferredAudioOutput(Opener open, int sampleRate, int channels)
    : _sampleRate(sampleRate), _channels(channels) {
  auto run = [this, open = std::move(open)] {
    _opened = open(_error);
    _done.store(true, std::memory_order_release);
  };
#if defined(__EMSCRIPTEN__)
  run();
#else
  _thread = std::thread(std::move(run));
#endif
}

DeferredAudioOutput::~DeferredAudioOutput() { close(); }

std::string DeferredAudioOutput::name() const {
  switch (_state) {
    case State::Opening:
      return "sound device (opening)";
    case State::Device:
    case State::None:
      return _current->name();
  }
  return {};
}

void DeferredAudioOutput::settle() {
#if !defined(__EMSCRIPTEN__)
  if (_thread.joinable()) _thread.join();
#endif
  _current = std::move(_opened);
  // The mixer's voices were made for the rate and channels promised; a device that differs
  // would play them at the wrong pitch.
  if (_current && (_current->sampleRate() != _sampleRate || _current->channels() != _channels)) {
    _error = fmt::format("it opened at {} Hz, {} channels instead of {} Hz, {} channels",
                         _current->sampleRate(), _current->channels(), _sampleRate, _channels);
    _current->close();
    _current.reset();
  }
  if (_current) {
    _state = State::Device;
    Log::writeUnrecorded(LogLevel::Info,
                         fmt::format("Audio: the sound device has opened; sounds play through "
                                     "the {} output",
                                     _current->name()));
  } else {
    Log::info("Audio: no sound device ({}); sounds are recorded only", _error);
    _current = std::make_unique<NullAudioOutput>(_sampleRate, _channels);
    _state = State::None;
  }
  if (_mixer) _current->start(*_mixer);
}

void DeferredAudioOutput::advance(double seconds) {
  if (_state == State::Opening) {
    if (!_done.load(std::memory_order_acquire)) {
      // Takes what was played into voices (none of it advances), so that a burst asked for
      // meanwhile cannot overflow the command ring and every sound is heard from its start.
      if (_mixer) _mixer->render(nullptr, 0);
      return;
    }
    settle();
  }
  _current->advance(seconds);
}

void DeferredAudioOutput::close() {
#if !defined(__EMSCRIPTEN__)
  if (_thread.joinable()) _thread.join();
#endif
  // A device opened after the game stopped listening is closed unheard.
  _opened.reset();
  if (!_current) _current = std::make_unique<NullAudioOutput>(_sampleRate, _channels);
  _current->close();
  _state = _state == State::Device ? State::Device : State::None;
  _mixer = nullptr;
}

void DeferredAudioOutput::lock() {
  if (_current) _current->lock();
}

void DeferredAudioOutput::unlock() {
  if (_current) _current->unlock();
}

}  // namespace engine
