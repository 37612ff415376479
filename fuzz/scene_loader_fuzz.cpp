// SPDX-License-Identifier: MIT
// libFuzzer target for the scene loader: any input must be refused with a message or built;
// whatever builds must save, load again and clone without a crash, leak or sanitizer report.
// Every engine and game type is registered and templates resolve in the real assets folder,
// so the real scenes (the seeds) build, and mutations of them reach the real components.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/data/object_cloner.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/data/scene_writer.hpp"
#include "fuzz/fuzz_world.hpp"
#include "tests/engine/data/data_test_types.hpp"

namespace {

using fuzz::die;

size_t countObjects(const engine::GameObject& o) {
  size_t n = 1;
  for (size_t i = 0; i < o.childCount(); ++i) n += countObjects(*o.child(i));
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The real assets, with the hand-written seeds' templates (test types) beside them.
  fuzz::prepareWorld("hr_scene_fuzz", {{HR_SOURCE_DIR "/fuzz/assets/prefabs", "prefabs/fuzz"}});
  // Every field kind, including those no shipped component uses yet.
  engine::test::registerTestTypes();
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
