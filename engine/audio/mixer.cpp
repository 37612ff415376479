// SPDX-License-Identifier: MIT
#include "engine/audio/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

// The audio thread must never wait on the game's: every shared value is a lock-free atomic.
static_assert(std::atomic<size_t>::is_always_lock_free && std::atomic<float>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

namespace {

// Linear up to the knee, then a tanh shoulder that meets it with the same slope and never
// reaches 1: several loud voices at once are squeezed instead of wrapping or clicking.
constexpr float kKnee = 0.8f;

float softClip(float x) {
  const float a = std::abs(x);
  if (a <= kKnee) return x;
  const float bent = kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee));
  return x < 0.0f ? -bent : bent;
}

}  // namespace

Mixer::Mixer(int voiceCount, int sampleRate, int channels)
    : _voices(static_cast<size_t>(std::max(voiceCount, 1))),
      _sampleRate(sampleRate),
      _channels(std::max(channels, 1)) {}

double Mixer::remaining(const Voice& v) {
  return (static_cast<double>(v.clip.length) - v.position) / static_cast<double>(v.pitch);
}

bool Mixer::push(const Command& c) {
  const size_t head = _head.load(std::memory_order_relaxed);
  const size_t next = (head + 1) % kCommandCapacity;
  if (next == _tail.load(std::memory_order_acquire)) return false;
  _ring[head] = c;
  _head.store(next, std::memory_order_release);
  return true;
}

bool Mixer::play(ClipView clip, float volume, float pitch, int maxVoices) {
  if (muted() || !clip.samples || clip.length == 0) return false;
  if (!std::isfinite(volume) || !std::isfinite(pitch) || pitch <= 0.0f) return false;
  return push(Command{Op::Play, clip, std::clamp(volume, 0.0f, 1.0f),
                      std::clamp(pitch, 0.125f, 8.0f), std::max(maxVoices, 0)});
}

void Mixer::setMuted(bool muted) {
  _muted.store(muted, std::memory_order_relaxed);
  // The renderer also checks the flag, so the silence is immediate even if the ring is full.
  if (muted) stopAll();
}

void Mixer::setMasterVolume(float volume) {
  if (!std::isfinite(volume)) return;
  _masterVolume.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
}

void Mixer::stopAll() { (void)push(Command{Op::StopAll, {}, 0.0f, 1.0f, 0}); }

void Mixer::apply(const Command& c) {
  if (c.op == Op::StopAll) {
    for (Voice& v : _voices) v.live = false;
    return;
  }
  // The voice that gives way is the one nearest its end: its cut is the quietest.
  auto nearerEnd = [](const Voice& a, const Voice& b) {
    const double ra = remaining(a), rb = remaining(b);
    return ra < rb || (ra == rb && a.started < b.started);
  };
  Voice* slot = nullptr;
  if (c.maxVoices > 0) {
    int same = 0;
    Voice* nearest = nullptr;
    for (Voice& v : _voices) {
      if (!v.live || v.clip.samples != c.clip.samples) continue;
      ++same;
      if (!nearest || nearerEnd(v, *nearest)) nearest = &v;
    }
    if (same >= c.maxVoices) slot = nearest;
  }
  if (!slot) {
    auto free =
        std::find_if(_voices.begin(), _voices.end(), [](const Voice& v) { return !v.live; });
    if (free != _voices.end()) slot = &*free;
  }
  if (!slot) slot = &*std::min_element(_voices.begin(), _voices.end(), nearerEnd);
  *slot = Voice{c.clip, 0.0, c.volume, c.pitch, ++_startCounter, true};
}

void Mixer::render(float* out, size_t frames) {
  for (size_t tail = _tail.load(std::memory_order_relaxed);
       tail != _head.load(std::memory_order_acquire); tail = (tail + 1) % kCommandCapacity) {
    apply(_ring[tail]);
    _tail.store((tail + 1) % kCommandCapacity, std::memory_order_release);
  }
  const size_t ch = static_cast<size_t>(_channels);
  std::fill(out, out + frames * ch, 0.0f);
  if (muted()) {
    for (Voice& v : _voices) v.live = false;
    _active.store(0, std::memory_order_relaxed);
    return;
  }
  const float master = masterVolume();
  int active = 0;
  for (Voice& v : _voices) {
    if (!v.live) continue;
    const double last = static_cast<double>(v.clip.length - 1);
    for (size_t f = 0; f < frames; ++f) {
      if (v.position > last) {
        v.live = false;
        break;
      }
      const auto i = static_cast<size_t>(v.position);
      const float frac = static_cast<float>(v.position - static_cast<double>(i));
      const float a = v.clip.samples[i];
      const float b = i + 1 < v.clip.length ? v.clip.samples[i + 1] : 0.0f;
      const float s = (a + (b - a) * frac) * v.volume;
      for (size_t c = 0; c < ch; ++c) out[f * ch + c] += s;
      v.position += v.pitch;
    }
    // A voice that ends exactly on the buffer's last frame frees itself now, not a buffer later.
    if (v.live && v.position > last) v.live = false;
    if (v.live) ++active;
  }
  for (size_t i = 0; i < frames * ch; ++i) out[i] = softClip(out[i] * master);
  _active.store(active, std::memory_order_relaxed);
}

void Mixer::resetUnsafe() {
  for (Voice& v : _voices) v.live = false;
  _tail.store(_head.load(std::memory_order_acquire), std::memory_order_release);
  _active.store(0, std::memory_order_relaxed);
}

}  // namespace engine
