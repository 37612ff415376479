// SPDX-License-Identifier: MIT
// One frame of 50 animated characters: the shipped player controller on a full skeleton,
// spread over run, tall-stack run, fever run and balance, a fifth of them mid cross-fade.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/resources.hpp"

namespace {

using namespace engine;

// The bones the character clips animate, as the skin templates lay them out.
GameObject* buildSkeleton(const std::string& name) {
  GameObject* root = GameObject::create(name);
  auto add = [](Transform* parent, const char* bone, Vector3 at) {
    Transform& t = GameObject::create(bone, parent)->transform();
    t.setLocalPosition(at);
    return &t;
  };
  Transform* hips = add(&root->transform(), "Hips", {0, 0.9f, 0});
  Transform* s1 = add(hips, "Spine_01", {0, 0.06f, 0});
  Transform* s2 = add(s1, "Spine_02", {0, 0.17f, 0});
  add(s2, "Head", {0, 0.32f, 0});
  for (const char* side : {"L", "R"}) {
    float x = side[0] == 'L' ? -1.0f : 1.0f;
    Transform* ua = add(s2, (std::string("UpperArm.") + side).c_str(), {0.2f * x, 0.27f, 0});
    Transform* la = add(ua, (std::string("LowerArm.") + side).c_str(), {0, -0.28f, 0});
    add(la, (std::string("Hand.") + side).c_str(), {0, -0.26f, 0});
    Transform* ul = add(hips, (std::string("UpperLeg.") + side).c_str(), {0.1f * x, -0.03f, 0});
    Transform* ll = add(ul, (std::string("LowerLeg.") + side).c_str(), {0, -0.42f, 0});
    add(ll, (std::string("Foot.") + side).c_str(), {0, -0.4f, 0});
  }
  return root;
}

void FiftyCharactersOneFrame(benchmark::State& state) {
  Log::setConsoleLevel(LogLevel::Error);
  Resources::setAssetsDirectory(std::filesystem::path(HR_SOURCE_DIR) / "assets");
  Engine engine;
  const char* states[] = {"Run", "RunTall", "FeverRun", "Balance", "Idle"};
  std::vector<Animator*> animators;
  for (int i = 0; i < 50; ++i) {
    GameObject* o = buildSkeleton("character_" + std::to_string(i));
    auto& a = o->addComponent<Animator>();
    if (!a.setControllerPath("animation/controllers/player.controller.json")) {
      state.SkipWithError("the player controller did not load");
      return;
    }
    a.play(states[i % 5], 0, 0.07f * static_cast<float>(i));
    a.evaluate(0.0f);
    if (i % 5 == 0) a.crossFadeInFixedTime("Run", 1e6f);  // stays blending for the whole run
    animators.push_back(&a);
  }
  for (auto _ : state) {
    for (Animator* a : animators) a->evaluate(1.0f / 60.0f);
  }
  state.counters["characters"] = static_cast<double>(animators.size());
}
BENCHMARK(FiftyCharactersOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
