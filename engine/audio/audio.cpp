// SPDX-License-Identifier: MIT
#include "engine/audio/audio.hpp"

#include <algorithm>
#include <atomic>

#if !defined(__EMSCRIPTEN__)
#include <thread>
#endif

#include "engine/core/event_log.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {
Audio* g_current = nullptr;

Audio& standIn() {
  static Audio audio(std::make_unique<NullAudioOutput>());
  return audio;
}
}  // namespace

Audio::Audio(std::unique_ptr<AudioOutput> output, int voices)
    : _output(output ? std::move(output) : std::make_unique<NullAudioOutput>()),
      _mixer(voices, _output->sampleRate(), _output->channels()) {
  _output->start(_mixer);
}

Audio::~Audio() {
  // The device thread must be done with the clips before they go.
  _output->close();
  if (g_current == this) g_current = nullptr;
}

bool renderSounds(const SoundBank& bank, int sampleRate, RenderedSounds& out, std::string& error) {
  const std::vector<SoundDefinition>& sounds = bank.sounds();
  RenderedSounds rendered;
  rendered.sampleRate = sampleRate;
  rendered.samples.resize(sounds.size());
  std::vector<std::string> reasons(sounds.size());
  auto render = [&](size_t i) {
    rendered.samples[i] = synthesize(sounds[i].recipe, sampleRate, reasons[i]);
  };
#if defined(__EMSCRIPTEN__)
  for (size_t i = 0; i < sounds.size(); ++i) render(i);
#else
  // The sounds are independent and a bank's render is most of a headless start: each
  // thread takes the next sound not yet taken, the longest first, so that the last to end
  // is a short one.
  std::vector<size_t> order(sounds.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto cost = [&](size_t i) {
    return sounds[i].recipe.length() * static_cast<double>(sounds[i].recipe.layers.size());
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return cost(a) > cost(b); });
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < order.size();) {
      render(order[k]);
    }
  };
  const size_t helpers =
      std::min<size_t>(sounds.size(), std::max(1u, std::thread::hardware_concurrency())) - 1;
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (size_t t = 0; t < helpers; ++t) threads.emplace_back(worker);
  worker();
  for (std::thread& t : threads) t.join();
#endif
  // The first sound of the bank that cannot be made names the failure, whichever thread
  // met it first.
  for (size_t i = 0; i < sounds.size(); ++i) {
    if (rendered.samples[i].empty()) {
      error = "sound \"" + sounds[i].name + "\": " + reasons[i];
      return false;
    }
  }
  out = std::move(rendered);
  return true;
}

bool Audio::load(const SoundBank& bank, std::string& error) {
  return load(bank, RenderedSounds{}, error);
}

bool Audio::load(const SoundBank& bank, RenderedSounds rendered, std::string& error) {
  const bool fits = rendered.sampleRate == _output->sampleRate() &&
                    rendered.samples.size() == bank.sounds().size();
  const bool later = !fits && _renderOnDemand;
  if (later) {
    // What can be known without rendering is checked now, in the words a render would use.
    for (const SoundDefinition& s : bank.sounds()) {
      std::string reason = checkRecipe(s.recipe);
      const int rate = _output->sampleRate();
      if (reason.empty() && (rate < 8000 || rate > 192000)) {
        reason = fmt::format("sample rate {} is outside 8000 to 192000 Hz", rate);
      }
      if (!reason.empty()) {
        error = "sound \"" + s.name + "\": " + reason;
        return false;
      }
    }
  } else if (!fits) {
    if (!renderSounds(bank, _output->sampleRate(), rendered, error)) return false;
  }
  std::map<std::string, Clip, std::less<>> clips;
  for (size_t i = 0; i < bank.sounds().size(); ++i) {
    const SoundDefinition& s = bank.sounds()[i];
    Clip clip{later ? std::vector<float>{} : std::move(rendered.samples[i]), s, later};
    clips.emplace(s.name, std::move(clip));
  }
  // Voices may be reading the old clips: swap them only while the renderer is held.
  _output->lock();
  _mixer.resetUnsafe();
  _clips.swap(clips);
  _output->unlock();
  _loaded = true;
  _reportedUnknown.clear();
  return true;
}

bool Audio::play(std::string_view name, int step, float volume) {
  if (muted()) return false;
  if (!_loaded) {
    // A bank that failed to load was reported then; the game goes on silent.
    if (this != &standIn()) return false;
    EventLog::write("sound", {{"name", name}});
    return true;
  }
  auto it = _clips.find(name);
  if (it == _clips.end()) {
    if (_reportedUnknown.insert(std::string(name)).second)
      Log::error("No sound named \"{}\" in the sound bank", name);
    return false;
  }
  const Clip* made = rendered(it->first, it->second);
  if (!made) return false;
  const Clip& clip = *made;
  if (!_mixer.play({clip.samples.data(), clip.samples.size()}, clip.definition.volume * volume,
                   clip.definition.pitchForStep(step), clip.definition.voices)) {
    return false;
  }
  EventLog::write("sound", {{"name", name}});
  return true;
}

const Audio::Clip* Audio::rendered(const std::string& name, Clip& clip) const {
  if (clip.pending) {
    // Made once; the mixer is handed the samples only after they are complete.
    clip.pending = false;
    std::string reason;
    clip.samples = synthesize(clip.definition.recipe, _output->sampleRate(), reason);
    if (clip.samples.empty()) {
      Log::error("sound \"{}\": {}", name, reason);
      EventLog::write("error", {{"message", fmt::format("sound \"{}\": {}", name, reason)}});
    }
  }
  return clip.samples.empty() ? nullptr : &clip;
}

const std::vector<float>& Audio::samples(std::string_view name) const {
  static const std::vector<float> none;
  auto it = _clips.find(name);
  if (it == _clips.end()) return none;
  rendered(it->first, it->second);
  return it->second.samples;
}

Audio& Audio::current() { return g_current ? *g_current : standIn(); }

Audio* Audio::currentOverride() { return g_current; }

void Audio::setCurrent(Audio* audio) { g_current = audio; }

}  // namespace engine
