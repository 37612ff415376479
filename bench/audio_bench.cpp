// SPDX-License-Identifier: MIT
// What sound costs: one device buffer of the mixer with every voice busy (the audio
// thread's whole work, which must stay far below the buffer's 10.7 ms), and making the
// shipped bank's sounds at start-up.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/mixer.hpp"
#include "engine/audio/sound_bank.hpp"
#include "engine/data/resources.hpp"

namespace {

void BM_MixerBufferAllVoices(benchmark::State& state) {
  constexpr size_t kFrames = 512;
  std::vector<float> clip(48000);
  for (size_t i = 0; i < clip.size(); ++i) clip[i] = static_cast<float>(i % 100) * 0.005f;
  engine::Mixer mixer(engine::kMixerVoices, 48000, 2);
  std::vector<float> out(kFrames * 2);
  int step = 0;
  for (auto _ : state) {
    // Keep every voice busy at a different pitch, as a burst of chimes would.
    while (mixer.activeVoices() < engine::kMixerVoices && step < 1000) {
      mixer.play({clip.data(), clip.size()}, 0.5f, 0.75f + 0.05f * static_cast<float>(step++ % 10));
      mixer.render(out.data(), 1);
    }
    mixer.render(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
    if (step >= 1000) step = 0;
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_MixerBufferAllVoices);

void BM_SynthesizeShippedBank(benchmark::State& state) {
  const char* assets = std::getenv("HR_ASSETS");
  engine::Resources::setAssetsDirectory(assets ? assets : "assets");
  std::string error;
  auto bank = engine::SoundBank::load("audio/sounds", error);
  if (!bank) {
    state.SkipWithError(error.c_str());
    return;
  }
  size_t samples = 0;
  for (auto _ : state) {
    for (const auto& s : bank->sounds()) {
      std::vector<float> made = engine::synthesize(s.recipe, 48000, error);
      samples += made.size();
      benchmark::DoNotOptimize(made.data());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(samples));
}
BENCHMARK(BM_SynthesizeShippedBank)->Unit(benchmark::kMillisecond);

}  // namespace
