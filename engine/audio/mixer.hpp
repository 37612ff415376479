// SPDX-License-Identifier: MIT
// A small mixer with a fixed set of voices. The game's thread asks it to play; the audio
// thread renders. They meet only through a fixed ring of commands and a few atomics, so
// rendering never allocates, never waits on a lock of ours and never touches a container
// the game thread changes.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Mono samples that outlive every voice playing them (the Audio that owns the clips closes
// its output before it frees them).
struct ClipView {
  const float* samples = nullptr;
  size_t length = 0;
};

// The game's voice count: enough for a burst of coins over a chime and a thud.
inline constexpr int kMixerVoices = 16;

class Mixer {
 public:
  static constexpr size_t kCommandCapacity = 256;

  // `channels` interleaved output channels (each voice is mono, heard on all of them).
  Mixer(int voiceCount, int sampleRate, int channels);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // --- the game's thread ---
  // Queues the clip on a voice; when every voice is busy the one nearest its end gives way.
  // `pitch` is the playback rate (2 = an octave up). With `maxVoices` above 0 the clip
  // sounds on at most that many voices at once (a burst of coins stays a burst, not a roar):
  // beyond it, its own voice nearest the end gives way. False when muted, when the clip is
  // empty or when the command ring is full (more than kCommandCapacity plays between two
  // renders).
  bool play(ClipView clip, float volume = 1.0f, float pitch = 1.0f, int maxVoices = 0);
  // Muting silences every voice at once and refuses new ones until unmuted.
  void setMuted(bool muted);
  bool muted() const { return _muted.load(std::memory_order_relaxed); }
  void setMasterVolume(float volume);  // 0 to 1
  float masterVolume() const { return _masterVolume.load(std::memory_order_relaxed); }
  void stopAll();

  // --- the audio thread (or whoever pulls the output) ---
  // Applies the queued commands, then writes `frames` interleaved frames. Voices that run
  // out free themselves. The output never leaves ±1: loud sums are bent softly into range.
  void render(float* out, size_t frames);
  // As of the end of the last render.
  int activeVoices() const { return _active.load(std::memory_order_relaxed); }

  // With the renderer stopped (no output, or the device locked): drops every voice and
  // every queued command, so that no clip is referenced any more.
  void resetUnsafe();

  int voiceCount() const { return static_cast<int>(_voices.size()); }
  int sampleRate() const { return _sampleRate; }
  int channels() const { return _channels; }

 private:
  enum class Op : uint8_t { Play, StopAll };
  struct Command {
    Op op = Op::Play;
    ClipView clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    int maxVoices = 0;
  };
  struct Voice {
    ClipView clip;
    double position = 0.0;  // in samples of the clip
    float volume = 0.0f;
    float pitch = 1.0f;
    uint64_t started = 0;  // order of starting: of two voices as near their end, the older goes
    bool live = false;
  };
  // Output frames a voice still has to play.
  static double remaining(const Voice& v);

  bool push(const Command& c);
  void apply(const Command& c);

  std::vector<Voice> _voices;
  int _sampleRate;
  int _channels;
  uint64_t _startCounter = 0;

  // Single producer (the game's thread), single consumer (the renderer).
  std::array<Command, kCommandCapacity> _ring{};
  std::atomic<size_t> _head{0};  // next slot the producer writes
  std::atomic<size_t> _tail{0};  // next slot the consumer reads

  std::atomic<bool> _muted{false};
  std::atomic<float> _masterVolume{1.0f};
  std::atomic<int> _active{0};
};

}  // namespace engine
