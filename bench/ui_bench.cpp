// SPDX-License-Identifier: MIT
// The cost of the interface on a portrait 540 × 960 frame: 200 elements (rounded panels,
// circles, bars with linear and radial fills) and 30 texts over an empty scene, drawn by
// OpenGL off screen, next to the same window doing only a clear and a swap (each frame
// benchmark also reports its ratio to a clear and swap measured in the same run), and the
// CPU share alone (layout and quads of the canvas, no drawing).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>
#include "engine/render/particle_system.hpp"

#include <chrono>
#include <cstdlib>

#include "bench/gl_frame_support.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/render_module.hpp"
#include "engine/render/window.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_module.hpp"

using namespace engine;
using namespace engine::bench;

namespace {

RectTransform& element(Transform& parent, Vector2 anchoredPosition, Vector2 size) {
  GameObject* o = GameObject::create("E", &parent);
  RectTransform& r = o->addComponent<RectTransform>();
  r.setAnchoredPosition(anchoredPosition);
  r.setSizeDelta(size);
  return r;
}

// A menu-like canvas: 200 images in 20 rows of 10, a quarter of them filled, and 30 texts.
Canvas& buildCanvas() {
  GameObject* root = GameObject::create("Canvas");
  Canvas& canvas = root->addComponent<Canvas>();
  for (int i = 0; i < 200; ++i) {
    Vector2 at{(i % 10) * 100.0f - 450.0f, (i / 10) * 90.0f - 855.0f};
    Image& img = element(root->transform(), at, {90, 80}).gameObject().addComponent<Image>();
    img.setColor({0.2f + 0.004f * i, 0.5f, 0.9f, 0.9f});
    img.setShape(static_cast<ImageShape>(i % 3));
    img.setCornerRadius(20);
    if (i % 4 == 0) {
      img.setType(ImageType::Filled);
      img.setFillMethod(i % 8 == 0 ? FillMethod::Radial360 : FillMethod::Horizontal);
      img.setFillAmount(0.6f);
    }
  }
  for (int i = 0; i < 30; ++i) {
    Vector2 at{(i % 3) * 340.0f - 340.0f, (i / 3) * 180.0f - 810.0f};
    Text& t = element(root->transform(), at, {320, 80}).gameObject().addComponent<Text>();
    t.setText(i % 2 ? "+1 bonus hoop" : "SUPER COOL 1,250");
    t.setFontSize(40);
    t.setColor(Colors::white);
    t.setOutline(i % 3 == 0);
  }
  return canvas;
}

// 500 live particles in front of the camera, held still so every frame draws the same.
void buildParticles() {
  GameObject* o = GameObject::create("Sparks");
  o->transform().setPosition({0, 0, 8});
  ParticleSystem& ps = o->addComponent<ParticleSystem>();
  ps.setPlayOnAwake(false);
  ps.setLooping(false);
  ps.setRandomSeed(3);
  ps.setMaxParticles(500);
  ps.setStartLifetime(MinMaxFloat(100.0f));
  ps.setStartSpeed(MinMaxFloat(2.0f));
  ps.setStartSize(MinMaxFloat(0.2f));
  ps.setGravityModifier(0);
  ps.setShape(ParticleShape::Sphere);
  ps.setRadius(1.0f);
  ps.emit(500);
  ps.simulate(0.5f);
  ps.pause();
}

void frameBenchmark(benchmark::State& state, bool withUi, bool withParticles = false) {
  Screen::setSize(540, 960);
  auto window = openWindow(state);
  if (!window) return;
  auto gl = createRenderer(state);
  if (!gl) return;
  const double baseline = clearAndSwapMs(*window);
  {
    Engine engine;
    drawInto(engine, std::move(gl), *window);
    UIModule& ui = engine.addModule<UIModule>();
    GameObject* cam = GameObject::create("Camera");
    cam->addComponent<Camera>().setClearFlags(CameraClearFlags::SolidColor);
    if (withUi) buildCanvas();
    if (withParticles) buildParticles();
    engine.tick(1.0 / 60);  // the atlas upload and shader warm-up stay outside the measurement
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) engine.tick(1.0 / 60);
    const double ms = msPerIteration(state, t0);
    state.counters["clearSwapMs"] = baseline;
    state.counters["ratio"] = ms / baseline;
    state.counters["drawCalls"] = ui.lastFrameStats().drawCalls;
    state.counters["vertices"] = static_cast<double>(ui.lastFrameStats().vertices);
  }
}

void BM_ClearAndSwap(benchmark::State& state) {
  auto window = openWindow(state);
  if (!window) return;
  for (auto _ : state) clearAndSwap(*window);
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmptySceneFrame(benchmark::State& state) { frameBenchmark(state, false); }
BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Frame200ElementsAnd30Texts(benchmark::State& state) { frameBenchmark(state, true); }
BENCHMARK(BM_Frame200ElementsAnd30Texts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Frame200ElementsAnd30TextsAnd500Particles(benchmark::State& state) {
  frameBenchmark(state, true, true);
}
BENCHMARK(BM_Frame200ElementsAnd30TextsAnd500Particles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Layout and quads alone, as every frame builds them (the null renderer's runs skip this).
void BM_BuildCanvasQuads(benchmark::State& state) {
  Screen::setSize(540, 960);
  Engine engine;
  Canvas& canvas = buildCanvas();
  detail::UiMeshBuilder mesh;
  for (auto _ : state) {
    mesh.clear();
    UIModule::buildCanvas(canvas, mesh);
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
  state.counters["quads"] = static_cast<double>(mesh.vertices.size() / 6);
  state.counters["batches"] = static_cast<double>(mesh.batches.size());
}
BENCHMARK(BM_BuildCanvasQuads)->Unit(benchmark::kMicrosecond);

}  // namespace
