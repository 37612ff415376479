// SPDX-License-Identifier: MIT
// The cost of a portrait 540 × 960 frame: 300 meshes (about 60,000 triangles) with light,
// fog and sky, next to the same window doing only a clear and a swap, off screen on
// whatever OpenGL the machine has (Mesa's llvmpipe without a GPU). The null renderer's
// frame is the CPU share (visibility, sorting) alone. A frame of 500 particles over an empty
// scene is set beside its own clear-and-swap figure. A level-like frame (ground past the fog,
// track, props, hoops, obstacles, a character) is measured at quality high (shadow map,
// smoothed edges), low (blobs, no smoothing), the splits of the two and the shadow map with
// 4× multisampling, each as a ratio to a bare clear and swap of the same window.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <time.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "bench/gl_frame_support.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_factory.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/meshes.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_module.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/window.hpp"

using namespace engine;
using namespace engine::bench;

namespace {

// The sky of both scenes: blue overhead, warm at the horizon, dusk below.
void setSky() {
  auto sky = std::make_shared<Material>("Sky", MaterialType::Sky);
  sky->setColor(Material::kSkyColor, {0.2f, 0.45f, 0.95f, 1});
  sky->setColor(Material::kHorizonColor, {1, 0.85f, 0.75f, 1});
  sky->setColor(Material::kGroundColor, {0.35f, 0.25f, 0.45f, 1});
  RenderSettings::setSkybox(sky);
}

GameObject* shape(const char* name, const std::shared_ptr<Mesh>& mesh, const Color& color,
                  const Vector3& at, const Vector3& scale = Vector3(1),
                  ShadowCasting cast = ShadowCasting::On) {
  GameObject* o = GameObject::create(name);
  o->transform().setPosition(at);
  o->transform().setLocalScale(scale);
  o->addComponent<MeshFilter>().setSharedMesh(mesh);
  auto m = std::make_shared<Material>(name);
  m->setColor(color);
  m->setCastShadows(cast);
  o->addComponent<MeshRenderer>().setSharedMaterial(m);
  return o;
}

// 100 hoops, 100 balls and 100 boxes in rows down a track, all in view.
size_t buildScene(Engine&) {
  RenderSettings::reset();
  RenderSettings::setFog(true);
  RenderSettings::setFogColor({0.95f, 0.78f, 0.8f, 1});
  RenderSettings::setFogStartDistance(20);
  RenderSettings::setFogEndDistance(80);
  setSky();

  GameObject* sun = GameObject::create("Sun");
  sun->transform().setRotation(euler(50, -30, 0));
  sun->addComponent<Light>();
  GameObject* cam = GameObject::create("Camera");
  cam->setTag("MainCamera");
  cam->transform().setPositionAndRotation({0, 9, -25}, euler(15, 0, 0));
  cam->addComponent<Camera>();

  const std::shared_ptr<Mesh> meshes[] = {MeshFactory::torus(0.6f, 0.15f, 24, 8),
                                          MeshFactory::sphere(0.5f, 16, 8), MeshFactory::cube()};
  const Color colors[] = {{1, 0.3f, 0.35f, 1}, {1, 0.8f, 0.2f, 1}, {0.25f, 0.55f, 1, 1}};
  size_t triangles = 0;
  for (int i = 0; i < 300; ++i) {
    const int kind = i % 3;
    GameObject* o =
        shape("Thing", meshes[kind], colors[kind],
              {static_cast<float>(i % 10) * 1.6f - 7.2f, 0.8f, static_cast<float>(i / 10) * 2.0f});
    o->transform().setRotation(euler(kind == 0 ? 90.0f : 0.0f, static_cast<float>(i * 17), 0));
    triangles += meshes[kind]->triangleCount();
  }
  return triangles;
}

void BM_ClearAndSwap(benchmark::State& state) {
  auto window = openWindow(state);
  if (!window) return;
  for (auto _ : state) clearAndSwap(*window);
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Frame300Meshes(benchmark::State& state) {
  auto window = openWindow(state);
  if (!window) return;
  GlRendererOptions options;
  options.msaaSamples = static_cast<int>(state.range(0));
  auto gl = createRenderer(state, options);
  if (!gl) return;
  GlRenderer* renderer = gl.get();
  {
    Engine engine;
    drawInto(engine, std::move(gl), *window);
    size_t triangles = buildScene(engine);
    engine.tick(1.0 / 60);  // first upload outside the measurement
    for (auto _ : state) engine.tick(1.0 / 60);
    state.counters["meshes"] = static_cast<double>(renderer->stats().drawCalls);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["msaa"] = renderer->msaaSamples();
    state.SetLabel(renderer->deviceName());
  }
  RenderSettings::reset();
}
BENCHMARK(BM_Frame300Meshes)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 500 live particles (alpha-blended, so sorted back to front every frame) filling much of
// a 540 × 960 frame over an empty scene, simulated and drawn each tick. The ratio to a bare
// clear-and-swap, measured in the same run, is the particles' own cost.
void BM_Frame500Particles(benchmark::State& state) {
  auto window = openWindow(state);
  if (!window) return;
  Screen::setSize(540, 960);
  // The clear-and-swap figure first, in the same process and window, for the ratio.
  const double clearMs = clearAndSwapMs(*window);
  auto gl = createRenderer(state);
  if (!gl) return;
  GlRenderer* renderer = gl.get();
  {
    Engine engine;
    drawInto(engine, std::move(gl), *window);
    RenderSettings::reset();
    GameObject* cam = GameObject::create("Camera");
    cam->transform().setPosition({0, 0, -6});
    auto& camera = cam->addComponent<Camera>();
    camera.setClearFlags(CameraClearFlags::SolidColor);
    GameObject* fx = GameObject::create("Effect");
    auto& ps = fx->addComponent<ParticleSystem>();
    ps.setRandomSeed(1);
    ps.setShape(ParticleShape::Sphere);
    ps.setRadius(2.0f);
    ps.setMaxParticles(500);
    ps.setStartLifetime(1000.0f);  // the count stays at 500
    ps.setStartSpeed({0.0f, 0.2f});
    ps.setStartSize({0.2f, 0.5f});
    ps.setRateOverTime(0);
    ps.setStartColor(MinMaxColor{{1, 0.3f, 0.4f, 0.8f}, {0.3f, 0.7f, 1, 0.8f}});
    ps.emit(static_cast<int>(state.range(0)));
    engine.tick(1.0 / 60);
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) engine.tick(1.0 / 60);
    const double frameMs = msPerIteration(state, t0);
    state.counters["particles"] = renderer->stats().particles;
    state.counters["drawCalls"] = renderer->stats().drawCalls;
    state.counters["frameMs"] = frameMs;
    state.counters["clearSwapMs"] = clearMs;
    state.counters["ratio"] = clearMs > 0 ? frameMs / clearMs : 0;
    state.SetLabel(renderer->deviceName());
  }
  RenderSettings::reset();
}
// Arg 0: the same frame with no particle, the renderer's own floor (targets, resolve).
BENCHMARK(BM_Frame500Particles)->Arg(500)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a level shows at its start: the camera behind the character, a track into the fog,
// 20 trees and rocks beside it, 12 hoops and 8 obstacles on it, 40 hoops carried around the
// character. `hoop` is the hoops' mesh.
void buildLevel(const std::shared_ptr<Mesh>& hoop) {
  RenderSettings::reset();
  RenderSettings::setFog(true);
  RenderSettings::setFogColor({0.95f, 0.83f, 0.79f, 1});
  RenderSettings::setFogStartDistance(40);
  RenderSettings::setFogEndDistance(220);
  RenderSettings::setAmbientLight({0.54f, 0.53f, 0.6f, 1});
  RenderSettings::setShadowDistance(45);
  setSky();
  GameObject* sun = GameObject::create("Sun");
  sun->transform().setRotation(euler(50, -30, 0));
  sun->addComponent<Light>().setIntensity(0.72f);
  GameObject* cam = GameObject::create("Camera");
  cam->setTag("MainCamera");
  cam->transform().setPositionAndRotation({0, 7, -9}, euler(22, 0, 0));
  cam->addComponent<Camera>().setFarClipPlane(400);

  shape("Ground", MeshFactory::plane(10, 1), {0.4f, 0.8f, 0.45f, 1}, {0, -0.02f, 80}, {80, 1, 80},
        ShadowCasting::Off);
  shape("Track", MeshFactory::plane(10, 1), {0.72f, 0.58f, 0.94f, 1}, {0, 0, 75}, {0.6f, 1, 16},
        ShadowCasting::Off);
  shape("Runner", MeshFactory::capsule(), {1, 0.75f, 0.3f, 1}, {0, 1, 0});
  const auto trunk = MeshFactory::cylinder(), crown = MeshFactory::sphere(),
             rock = MeshFactory::cube();
  for (int i = 0; i < 20; ++i) {
    const float side = i % 2 ? 1.0f : -1.0f;
    const float z = 5.0f + static_cast<float>(i) * 6.0f;
    if (i % 3 == 2) {
      shape("Rock", rock, {0.6f, 0.6f, 0.65f, 1}, {side * 6, 0.5f, z});
    } else {
      shape("Trunk", trunk, {0.5f, 0.33f, 0.2f, 1}, {side * 7, 1.0f, z}, {0.3f, 1, 0.3f});
      shape("Crown", crown, {0.3f, 0.75f, 0.35f, 1}, {side * 7, 2.6f, z}, {2.2f, 2.2f, 2.2f});
    }
  }
  for (int i = 0; i < 12; ++i) {
    GameObject* h =
        shape("Hoop", hoop, {1, 0.3f, 0.35f, 1},
              {static_cast<float>(i % 3 - 1) * 1.5f, 0.6f, 8.0f + i * 7.0f}, {1.2f, 1.2f, 1.2f});
    h->transform().setRotation(euler(90, 0, 0));
  }
  for (int i = 0; i < 40; ++i) {
    shape("Carried", hoop, {0.3f, 0.6f, 1, 1}, {0, 0.2f + static_cast<float>(i) * 0.06f, 0},
          {1.7f, 1, 1.7f});
  }
  for (int i = 0; i < 8; ++i) {
    shape("Obstacle", rock, {0.25f, 0.5f, 1, 1},
          {static_cast<float>(i % 2) * 2.0f - 1.0f, 0.6f, 15.0f + i * 11.0f}, {2, 1.2f, 0.5f});
  }
}

struct Look {
  const char* name;
  ShadowQuality shadows;
  int samples;
  bool smoothEdges;
};
const Look kLooks[] = {{"quality high (map, smoothed edges)", ShadowQuality::Map, 1, true},
                       {"quality low (blobs, no smoothing)", ShadowQuality::Blob, 1, false},
                       {"shadows off, smoothed edges", ShadowQuality::Off, 1, true},
                       // The two without smoothing split its cost from the shadows'.
                       {"shadow map, no smoothing", ShadowQuality::Map, 1, false},
                       {"shadows off, no smoothing", ShadowQuality::Off, 1, false},
                       // Edges smoothed by 4x multisampling instead.
                       {"shadow map, msaa 4", ShadowQuality::Map, 4, false}};

// Arg 1: 0 draws the hoops with the factory's default torus (32 × 12 segments), 1 with the
// built-in mesh the game's hoops use, side by side in one run.
void BM_LevelFrame(benchmark::State& state) {
  const Look& look = kLooks[state.range(0)];
  const bool builtinHoop = state.range(1) != 0;
  auto window = openWindow(state);
  if (!window) return;
  Screen::setSize(540, 960);
  const double clearMs = clearAndSwapMs(*window);
  GlRendererOptions options;
  options.shadows = look.shadows;
  options.msaaSamples = look.samples;
  options.smoothEdges = look.smoothEdges;
  auto gl = createRenderer(state, options);
  if (!gl) return;
  GlRenderer* renderer = gl.get();
  {
    Engine engine;
    drawInto(engine, std::move(gl), *window);
    buildLevel(builtinHoop ? Meshes::get("torus") : MeshFactory::torus());
    engine.tick(1.0 / 60);  // first upload outside the measurement
    auto t0 = std::chrono::steady_clock::now();
    // The process's CPU time over all threads (the software renderer's workers too): on a
    // machine shared with other work it moves much less than the wall clock.
    const std::clock_t c0 = std::clock();
    for (auto _ : state) engine.tick(1.0 / 60);
    const double frameMs = msPerIteration(state, t0);
    const double frames =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["cpuMs"] =
        1000.0 * static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC / frames;
    state.counters["frameMs"] = frameMs;
    state.counters["clearSwapMs"] = clearMs;
    state.counters["ratio"] = clearMs > 0 ? frameMs / clearMs : 0;
    state.counters["fps"] = frameMs > 0 ? 1000.0 / frameMs : 0;
    state.counters["casters"] = renderer->stats().shadowCasters;
    state.counters["blobs"] = renderer->stats().blobShadows;
    state.counters["triangles"] = static_cast<double>(renderer->stats().triangles);
    state.SetLabel(std::string(look.name) + (builtinHoop ? ", built-in hoop" : ", 32 x 12 hoop"));
  }
  RenderSettings::reset();
}
BENCHMARK(BM_LevelFrame)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What one draw and one triangle cost the game's thread at quality low (where the software
// renderer shades vertices and sets up triangles): `count` meshes of one kind in a grid far
// enough away to cover few pixels, each its own material. Arg 0 picks the mesh (a cube of 12
// triangles, a sphere of 256, one of 4,032), arg 1 the count; the slope over the count is a
// draw's cost, the step between meshes at one count the triangles'.
void BM_DrawCost(benchmark::State& state) {
  const std::shared_ptr<Mesh> meshes[] = {MeshFactory::cube(), MeshFactory::sphere(0.5f, 16, 8),
                                          MeshFactory::sphere(0.5f, 64, 32)};
  const std::shared_ptr<Mesh>& mesh = meshes[state.range(0)];
  const int count = static_cast<int>(state.range(1));
  auto window = openWindow(state);
  if (!window) return;
  Screen::setSize(540, 960);
  auto gl = createRenderer(state, rendererOptionsFor(RenderQuality::Low));
  if (!gl) return;
  GlRenderer* renderer = gl.get();
  {
    Engine engine;
    drawInto(engine, std::move(gl), *window);
    RenderSettings::reset();
    GameObject* sun = GameObject::create("Sun");
    sun->transform().setRotation(euler(50, -30, 0));
    sun->addComponent<Light>();
    GameObject* cam = GameObject::create("Camera");
    cam->transform().setPositionAndRotation({0, 0, -60}, euler(0, 0, 0));
    cam->addComponent<Camera>().setBackgroundColor({0.2f, 0.3f, 0.4f, 1});
    for (int i = 0; i < count; ++i) {
      const float x = static_cast<float>(i % 20) - 9.5f, y = static_cast<float>(i / 20) - 10.0f;
      shape("Thing", mesh, {0.3f + 0.03f * static_cast<float>(i % 20), 0.6f, 0.4f, 1}, {x, y, 0},
            Vector3(0.4f), ShadowCasting::Off);
    }
    engine.tick(1.0 / 60);
    timespec t{};
    auto threadMs = [&t] {
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
    };
    const double c0 = threadMs();
    for (auto _ : state) engine.tick(1.0 / 60);
    const double frames =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["mainCpuMs"] = (threadMs() - c0) / frames;
    state.counters["draws"] = renderer->stats().drawCalls;
    state.counters["triangles"] = static_cast<double>(renderer->stats().triangles);
  }
  RenderSettings::reset();
}
BENCHMARK(BM_DrawCost)
    ->ArgsProduct({{0, 1, 2}, {40, 400}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arg 1 builds the frame plan as a planning null renderer does, 0 is what a headless run
// does; side by side, their ratio is what skipping the plan saves.
void BM_Frame300MeshesNullRenderer(benchmark::State& state) {
  Screen::setSize(540, 960);
  {
    Engine engine;
    auto& module =
        engine.addModule<RenderModule>(std::make_unique<NullRenderer>(state.range(0) != 0));
    buildScene(engine);
    for (auto _ : state) engine.tick(1.0 / 60);
    state.counters["meshes"] = static_cast<double>(module.renderer().stats().drawCalls);
  }
  RenderSettings::reset();
}
BENCHMARK(BM_Frame300MeshesNullRenderer)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
