// SPDX-License-Identifier: MIT
// Templates by path: a plain miss is a silent null, a path leaving the assets folder or a
// broken file is a logged refusal; other asset kinds come through their registered loader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/event_log.hpp"
#include "engine/core/prefab.hpp"
#include "engine/data/type_registry.hpp"
#include "tests/engine/data/data_test_fixture.hpp"

namespace engine::test {
namespace {

using ResourcesTest = DataTest;

// Exercises loading by path, both for templates and for other asset kinds. A load gives a shared,
// cached asset, and instantiate makes a separate object tree from it in the active scene. The
// tests tell three outcomes apart: an asset, a quiet null for a file that is not there, and a null
// with a logged problem for a bad path or a broken file. The later tests check that instances do
// not affect one another, that clearing the cache takes effect, and that a registered loader
// serves its own type.
TEST_F(ResourcesTest, LoadsTemplatesByPathWithoutExtension) {
  auto prefab = Resources::load("Game/Player/Models/model_0");
  ASSERT_NE(prefab, nullptr);
  EXPECT_EQ(prefab->name(), "model_0");
  EXPECT_EQ(Resources::load("Game/Player/Models/model_0.json"), prefab);  // cached, one asset
  GameObject* made = instantiate(*prefab);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name(), "model_0");
  EXPECT_EQ(made->getComponent<Listener>()->_tag, 5);
  EXPECT_TRUE(made->activeInHierarchy());
  EXPECT_TRUE(log.problems().empty());
}

TEST_F(ResourcesTest, AMissingPathIsAPlainNull) {
  EXPECT_EQ(Resources::load("Game/Player/Models/model_9"), nullptr);
  EXPECT_EQ(Resources::load("nowhere/at/all"), nullptr);
  EXPECT_TRUE(log.problems().empty());
}

TEST_F(ResourcesTest, PathsLeavingTheAssetsFolderAreRefused) {
  std::vector<std::string> errors;
  // The lambda writes to the local errors vector, so it has to be removed before that vector goes
  // away.
  int id = EventLog::addListener([&](const EventLine& entry) {
    const Json& e = entry.json();
    if (e.value("event", "") == "error") errors.push_back(e.value("message", ""));
  });
  // The second path starts inside the folder: "prefabs/.." is back at its top, and the next ".."
  // steps out. The backslash case holds a single backslash once C++ has read the literal.
  const struct {
    const char* path;
    const char* fragment;
  } cases[] = {
      {"../scenes/main", "leaves the assets folder"},
      {"prefabs/../../broken/scenes/main", "leaves the assets folder"},
      {"/etc/passwd", "is not relative to the assets folder"},
      {"C:/Windows/win", "is not relative to the assets folder"},
      {"prefabs\\pickup", "write paths with '/'"},
      {"prefabs//pickup", "empty or \".\" component"},
      {"", "empty path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Emptied for each case, so that exactly one problem can be demanded for each path.
    log.clear();
    EXPECT_EQ(Resources::load(c.path), nullptr);
    ASSERT_EQ(log.problems().size(), 1u);
    EXPECT_NE(log.problems()[0].find(c.fragment), std::string::npos) << log.problems()[0];
  }
  EventLog::removeListener(id);
  // Each refusal also writes one error event, so the count must equal the number of cases.
  EXPECT_EQ(errors.size(), std::size(cases));
}

TEST_F(ResourcesTest, ABrokenTemplateIsALoggedNull) {
  useAssets(fixtureAssets().parent_path() / "broken");
  EXPECT_EQ(Resources::load("prefabs/bad_json"), nullptr);
  EXPECT_TRUE(log.contains("broken/prefabs/bad_json.json: not valid JSON"));
  // A cyclic template reads, but building it fails, and instantiating it makes nothing.
  auto cyclic = Resources::load("prefabs/cycle_a");
  ASSERT_NE(cyclic, nullptr);
  // Drops the message about the bad JSON, leaving only what building the cycle reports.
  log.clear();
  EXPECT_EQ(instantiate(*cyclic), nullptr);
  EXPECT_TRUE(log.contains("a cycle of template instances"));
  // A failed build must not leave a half-made root behind in the scene.
  EXPECT_EQ(SceneManager::activeScene().rootCount(), 0u);
}

// Instances are clones of a tree built once from the file: each must still be a tree of its
// own, and one built before the cache was emptied (a level reloaded while its files changed)
// must not keep handing out the old content.
TEST_F(ResourcesTest, InstancesOfAKeptTemplateAreTheirOwnAndFollowAReloadedFolder) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("hr_kept_template_" + std::to_string(::getpid()));
  // Clears what an earlier run with the same process id may have left behind.
  fs::remove_all(dir);
  fs::create_directories(dir / "prefabs");
  fs::copy_file(fixtureAssets() / "layers.json", dir / "layers.json");
  auto writeFile = [&](const std::string& rel, const std::string& text) {
    // The stream is a temporary, so it is closed and its text flushed at the end of this
    // statement, before anything reads the file.
    std::ofstream(dir / rel) << text;
  };
  writeFile("prefabs/outer.json", R"({"objects": [{"name": "Outer", "children": [
      {"prefab": "prefabs/inner", "name": "Inner"}]}]})");
  writeFile("prefabs/inner.json", R"({"objects": [{"name": "Inner", "components": [
      {"type": "Everything", "fields": {"_count": 1, "_ints": [1, 2]}}]}]})");
  useAssets(dir);

  auto outer = Resources::load("prefabs/outer");
  ASSERT_NE(outer, nullptr);
  GameObject* first = instantiate(*outer);
  ASSERT_NE(first, nullptr);
  Everything* e = first->child(0)->getComponent<Everything>();
  ASSERT_NE(e, nullptr);
  // Changes a number, a vector and a name on the first instance. A copy that shared any of them,
  // or changes that reached the kept tree, would show in the second instance.
  e->_count = 50;
  e->_ints.push_back(3);
  first->child(0)->setName("Renamed");
  GameObject* second = instantiate(*outer);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->child(0)->name(), "Inner");
  EXPECT_EQ(second->child(0)->getComponent<Everything>()->_count, 1);
  EXPECT_EQ(second->child(0)->getComponent<Everything>()->_ints, (std::vector<int>{1, 2}));

  writeFile("prefabs/inner.json", R"({"objects": [{"name": "Inner", "components": [
      {"type": "Everything", "fields": {"_count": 2}}]}]})");
  // Only the inner file changed, yet outer is a handle loaded before the clearing. Its next
  // instance must be built from the new text, giving 2 and not the kept 1.
  Resources::clearCache();
  GameObject* third = instantiate(*outer);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->child(0)->getComponent<Everything>()->_count, 2);
  EXPECT_TRUE(log.problems().empty());
  fs::remove_all(dir);
}

struct TestMaterial {
  std::string source;
};

class Painted : public Component {
  HR_COMPONENT(Painted)
 public:
  AssetRef<TestMaterial> _material;
};
void Painted::reflect(TypeBuilder<Painted>& t) { t.field("_material", &Painted::_material); }

TEST_F(ResourcesTest, OtherAssetKindsLoadThroughTheirRegisteredLoader) {
  registerComponent<Painted>();
  const char* scene = R"({"objects": [{"name": "P", "components": [
      {"type": "Painted", "fields": {"_material": "materials/red"}}]}]})";
  std::vector<std::unique_ptr<GameObject>> roots;
  // This has to run before registerLoader below, as it checks the refusal given while no loader
  // exists for the type.
  EXPECT_NE(
      build(scene, roots)
          .find("test.json: /P: field \"_material\": \"materials/red\": no loader is registered"),
      std::string::npos);

  // The loader's contract as used here: return the asset, or set the error and return null. The
  // path is stored in the asset so the test can see which one it received.
  AssetLoaders::registerLoader<TestMaterial>(
      "material", [](const std::string& path, std::string& error) -> std::shared_ptr<TestMaterial> {
        if (path != "materials/red") {
          error = "no material at " + path;
          return nullptr;
        }
        return std::make_shared<TestMaterial>(TestMaterial{path});
      });
  auto ok = mustBuild(scene);
  ASSERT_EQ(ok.size(), 1u);
  const Painted* p = ok[0]->getComponent<Painted>();
  ASSERT_TRUE(p->_material);
  EXPECT_EQ(p->_material->source, "materials/red");
  EXPECT_EQ(p->_material.path(), "materials/red");

  std::string error = build(R"({"objects": [{"name": "P", "components": [
      {"type": "Painted", "fields": {"_material": "materials/blue"}}]}]})",
                            roots);
  // The loader's own message is passed on, with the file, the object and the field put in front of
  // it.
  EXPECT_NE(error.find("test.json: /P: field \"_material\": no material at materials/blue"),
            std::string::npos)
      << error;
}

}  // namespace
}  // namespace engine::test
