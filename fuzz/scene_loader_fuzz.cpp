// SPDX-License-Identifier: MIT
// libFuzzer target for the scene loader: any input must be refused with a message or built;
// whatever builds must save, load again and clone without a crash, leak or sanitizer report.
// Every engine and game type is registered and templates resolve in the real assets folder,
// so the real scenes (the seeds) build, and mutations of them reach the real components.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/app/type_registration.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/data/layer_names.hpp"
#include "engine/data/object_cloner.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/data/scene_writer.hpp"
#include "game/game_registration.hpp"
#include "tests/engine/data/data_test_types.hpp"

namespace {

size_t countObjects(const engine::GameObject& o) {
  size_t n = 1;
  for (size_t i = 0; i < o.childCount(); ++i) n += countObjects(*o.child(i));
  return n;
}

[[noreturn]] void die(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Components look for the engine when they are made; it lives as long as the process.
  static engine::Engine engine;
  engine::registerEngineTypes();
  game::registerGameTypes();
  // Every field kind, including those no shipped component uses yet.
  engine::test::registerTestTypes();
  namespace fs = std::filesystem;
  const char* dir = std::getenv("HR_FUZZ_ASSETS");
  const fs::path real = dir ? dir : HR_SOURCE_DIR "/assets";
  // The real assets, with the hand-written seeds' templates (test types) beside them.
  static const fs::path scratch =
      fs::temp_directory_path() / ("hr_scene_fuzz_" + std::to_string(getpid()));
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  fs::copy(real, scratch / "assets", fs::copy_options::recursive);
  fs::copy(HR_SOURCE_DIR "/fuzz/assets/prefabs", scratch / "assets" / "prefabs" / "fuzz",
           fs::copy_options::recursive);
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(scratch, ec);
  });
  const fs::path assets = scratch / "assets";
  engine::Resources::setAssetsDirectory(assets);
  std::string error;
  engine::LayerNames layers;
  if (!layers.loadFile(assets / "layers.json", error)) die("layers.json", error);
  engine::LayerNames::current() = layers;
  engine::Log::setConsoleLevel(engine::LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Json doc;
  std::string error;
  if (!SceneLoader::parse(text, "fuzz.json", doc, error)) {
    if (error.empty()) die("parse", "refused without a reason");
    return 0;
  }
  std::vector<std::unique_ptr<GameObject>> roots;
  if (!SceneLoader::build(doc, "fuzz.json", roots, error)) {
    if (error.rfind("fuzz.json: ", 0) != 0)
      die("build", "message does not name the file: " + error);
    if (!roots.empty()) die("build", "a refused scene left roots behind");
    return 0;
  }
  size_t objects = 0;
  std::vector<const GameObject*> view;
  for (const auto& r : roots) {
    view.push_back(r.get());
    objects += countObjects(*r);
  }
  Json saved = SceneWriter::write(view);
  std::vector<std::unique_ptr<GameObject>> again;
  if (!SceneLoader::build(saved, "saved.json", again, error)) {
    die("round trip", error + "\n" + saved.dump(2, ' ', false, Json::error_handler_t::replace));
  }
  size_t againObjects = 0;
  for (const auto& r : again) againObjects += countObjects(*r);
  if (againObjects != objects) die("round trip", "object count changed");
  for (const auto& r : roots) {
    auto copy = ObjectCloner::clone(*r, error);
    if (!copy) die("clone", error);
    if (countObjects(*copy) != countObjects(*r)) die("clone", "object count changed");
  }
  return 0;
}
