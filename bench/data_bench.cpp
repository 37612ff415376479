// SPDX-License-Identifier: MIT
// Loading a level-sized scene: 2,000 objects, 6,000 components, 200 template instances,
// with references by id and bound events, generated as a temporary assets folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data/layer_names.hpp"
#include "engine/data/object_cloner.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/data/scene_writer.hpp"
#include "engine/data/type_registry.hpp"

namespace {

using namespace engine;

// Holds a number, a vector, a quaternion and a list, so a load has to convert several kinds of
// JSON value. Its stop operation is the one the Linker events in the generated text name.
class Mover : public Component {
  HR_COMPONENT(Mover)
 public:
  float _speed = 1;
  Vector3 _direction{0, 0, 1};
  Quaternion _turn{1, 0, 0, 0};
  std::vector<float> _curve;
  void stop() { _speed = 0; }
};
// These names are the keys components() writes into the text, so a rename has to be made in both
// places. The same goes for Tinted and Linker.
void Mover::reflect(TypeBuilder<Mover>& t) {
  t.field("_speed", &Mover::_speed)
      .field("_direction", &Mover::_direction)
      .field("_turn", &Mover::_turn)
      .field("_curve", &Mover::_curve)
      .operation("stop", &Mover::stop);
}

class Tinted : public Component {
  HR_COMPONENT(Tinted)
 public:
  Vector4 _color{1, 1, 1, 1};
  bool _shared = true;
  std::string _label;
  uint32_t _mask = 1;
};
void Tinted::reflect(TypeBuilder<Tinted>& t) {
  t.color("_color", &Tinted::_color)
      .field("_shared", &Tinted::_shared)
      .field("_label", &Tinted::_label)
      .layerMask("_mask", &Tinted::_mask);
}

// Holds a typed Ref, a plain component pointer and an event. The text writes all three targets as
// an object id, so the loader must turn an id into a Transform, a Mover or an event binding,
// depending on the field.
class Linker : public Component {
  HR_COMPONENT(Linker)
 public:
  Ref<Transform> _next;
  Mover* _mover = nullptr;
  SceneEvent<> _onReach;
};
void Linker::reflect(TypeBuilder<Linker>& t) {
  t.field("_next", &Linker::_next)
      .field("_mover", &Linker::_mover)
      .field("_onReach", &Linker::_onReach);
}

// Gives the JSON array of three components for the object `id`. The Mover reference points back to
// the object itself, while the Transform reference and the event target point to `next`. The
// numbers vary with the id: id 30 gets speed 30 % 7 + 1 = 3 and a turn of 30. Only integers are
// spliced in, so nothing needs escaping.
std::string components(int id, int next) {
  return "[{\"type\": \"Mover\", \"fields\": {\"_speed\": " + std::to_string(id % 7 + 1) +
         ", \"_direction\": [0, 0, 1], \"_turn\": [0, " + std::to_string(id % 360) +
         ", 0], \"_curve\": [0, 0.5, 1]}}, {\"type\": \"Tinted\", \"fields\": {\"_color\": "
         "\"#ff8000ff\", \"_label\": \"obj" +
         std::to_string(id) +
         "\", \"_mask\": [\"Default\", \"Water\"]}}, {\"type\": \"Linker\", \"fields\": "
         "{\"_next\": {\"ref\": " +
         std::to_string(next) + "}, \"_mover\": {\"ref\": " + std::to_string(id) +
         "}, \"_onReach\": [{\"target\": {\"ref\": " + std::to_string(next) +
         "}, \"component\": \"Mover\", \"operation\": \"stop\"}]}}]";
}

// Only the template goes to disk; the level itself stays in memory as `text`. The constructor also
// registers the component types, so whoever gets a Level can parse and build straight away.
struct Level {
  std::filesystem::path dir;
  std::string text;
  Level() {
    registerComponent<Mover>();
    registerComponent<Tinted>();
    registerComponent<Linker>();
    dir = std::filesystem::temp_directory_path() / "hr_data_bench_assets";
    std::filesystem::create_directories(dir / "prefabs");
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // load reads it. Both ids are 1, which keeps the template's references on its own object.
    std::ofstream(dir / "prefabs" / "pickup.json")
        << "{\"objects\": [{\"name\": \"Pickup\", \"id\": 1, \"components\": " << components(1, 1)
        << "}]}";
    // 1,800 objects in 60 groups of 30 plus 200 instances: 2,000 objects, 6,000 components.
    text = "{\"objects\": [";
    // Ids run on without gaps: the groups take 1 to 1800 and the instances 1801 to 2000. A
    // repeated id would make the references ambiguous.
    int id = 1;
    for (int g = 0; g < 60; ++g) {
      text += g ? ", " : "";
      // Kept because `id` moves on with the children, and the last child has to link back to this
      // parent.
      const int group = id;
      text += "{\"name\": \"Group" + std::to_string(g) + "\", \"id\": " + std::to_string(id) +
              ", \"position\": [0, 0, " + std::to_string(g * 10) +
              "], \"components\": " + components(id, id + 1) + ", \"children\": [";
      ++id;
      for (int c = 1; c < 30; ++c) {
        text += c > 1 ? ", " : "";
        // Closes the chain inside the group: in the first one, 1 links to 2, and so on up to 30,
        // which links to 1. Without the special case, the last child would point at the object
        // after the group, and a group would no longer hold all its own targets when it is cloned.
        const int next = c == 29 ? group : id + 1;
        text += "{\"name\": \"Item" + std::to_string(c) + "\", \"id\": " + std::to_string(id) +
                ", \"components\": " + components(id, next) + "}";
        ++id;
      }
      text += "]}";
    }
    // The comma can come first unconditionally because the groups are already in the list. The
    // override gives the colour as four numbers, where the template has a hex string, so both
    // forms are read.
    for (int p = 0; p < 200; ++p) {
      text += ", {\"prefab\": \"prefabs/pickup\", \"name\": \"Pickup" + std::to_string(p) +
              "\", \"id\": " + std::to_string(id++) + ", \"position\": [1, 0, " +
              std::to_string(p) +
              "], \"overrides\": [{\"component\": \"Tinted\", \"fields\": {\"_color\": [1, 0, 0, "
              "1]}}]}";
    }
    text += "]}";
    Resources::setAssetsDirectory(dir);
  }
  ~Level() { std::filesystem::remove_all(dir); }
};

// Built on the first call and shared by the benchmarks after that. As a function static it lasts
// until the program exits, when its destructor removes the folder.
Level& level() {
  static Level l;
  return l;
}

// The level's text parsed into `doc`; false, with the benchmark skipped, when it does not parse.
bool parseLevel(benchmark::State& state, Json& doc) {
  std::string error;
  if (SceneLoader::parse(level().text, "level.json", doc, error)) return true;
  state.SkipWithError(error.c_str());
  return false;
}

// The parsed level built into `roots`; false, with the benchmark skipped, when it does not build.
bool buildLevel(benchmark::State& state, const Json& doc,
                std::vector<std::unique_ptr<GameObject>>& roots) {
  std::string error;
  if (SceneLoader::build(doc, "level.json", roots, error)) return true;
  state.SkipWithError(error.c_str());
  return false;
}

void BM_LoadLevelFromText(benchmark::State& state) {
  const Level& l = level();  // written before the measurement
  for (auto _ : state) {
    // Document and objects are declared inside the loop, so each iteration starts empty and the
    // time includes destroying them.
    Json doc;
    std::vector<std::unique_ptr<GameObject>> roots;
    if (!parseLevel(state, doc) || !buildLevel(state, doc, roots)) break;
    benchmark::DoNotOptimize(roots.data());
  }
  state.counters["bytes"] = static_cast<double>(l.text.size());
}
BENCHMARK(BM_LoadLevelFromText)->Unit(benchmark::kMillisecond);

// Parses once, outside the loop, so the gap between this and BM_LoadLevelFromText is roughly the
// cost of parsing.
void BM_BuildParsedLevel(benchmark::State& state) {
  Json doc;
  if (!parseLevel(state, doc)) return;
  for (auto _ : state) {
    std::vector<std::unique_ptr<GameObject>> roots;
    if (!buildLevel(state, doc, roots)) break;
    benchmark::DoNotOptimize(roots.data());
  }
}
BENCHMARK(BM_BuildParsedLevel)->Unit(benchmark::kMillisecond);

void BM_SaveLevel(benchmark::State& state) {
  Json doc;
  std::vector<std::unique_ptr<GameObject>> roots;
  if (!parseLevel(state, doc) || !buildLevel(state, doc, roots)) return;
  // Plain pointers into `roots`, which keeps ownership and has to outlive the loop.
  std::vector<const GameObject*> view;
  for (auto& r : roots) view.push_back(r.get());
  for (auto _ : state) {
    std::string out = SceneWriter::write(view).dump();
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_SaveLevel)->Unit(benchmark::kMillisecond);

void BM_CloneGroup(benchmark::State& state) {
  Json doc;
  std::vector<std::unique_ptr<GameObject>> roots;
  if (!parseLevel(state, doc) || !buildLevel(state, doc, roots)) return;
  std::string error;
  for (auto _ : state) {
    // The copy is destroyed at the end of each iteration, so its teardown is part of the time.
    auto copy = ObjectCloner::clone(*roots[0], error);  // 30 objects, 90 components
    benchmark::DoNotOptimize(copy.get());
  }
}
BENCHMARK(BM_CloneGroup)->Unit(benchmark::kMicrosecond);

}  // namespace
