// SPDX-License-Identifier: MIT
// Scenes and templates from files: instances and their overrides, refusals of malformed
// content, and loading by build index through the SceneManager.
#include <gtest/gtest.h>

#include "engine/core/event_log.hpp"
#include "engine/data/build_list.hpp"
#include "engine/data/data_layer.hpp"
#include "tests/engine/data/data_test_fixture.hpp"

namespace engine::test {
namespace {

using SceneLoaderTest = DataTest;

// Follows scenes from file to running state. The first tests build template instances and check
// which layer of values wins and where references end up. The middle ones feed in malformed text
// and require an error that names the file, the object path and the field, with no objects handed
// back. The last ones install the data layer, whose build list maps indices to scene files, and
// switch scenes through the SceneManager, where a requested load takes effect at the next tick.
TEST_F(SceneLoaderTest, TemplateInstancesKeepTheTemplatesValuesExceptTheOverriddenOnes) {
  std::vector<std::unique_ptr<GameObject>> roots;
  std::string error;
  ASSERT_TRUE(SceneLoader::loadFile("scenes/level_1.json", roots, error)) << error;
  ASSERT_EQ(roots.size(), 1u);
  GameObject& level = *roots[0];
  ASSERT_EQ(level.childCount(), 2u);
  GameObject* a = level.child(0);
  GameObject* b = level.child(1);
  EXPECT_EQ(a->name(), "Pickup_A");
  EXPECT_EQ(b->name(), "Pickup_B");
  EXPECT_EQ(a->layer(), 9);  // "Pickup", from the template
  EXPECT_EQ(b->transform().localPosition(), Vector3(1, 0, 9));

  auto* bodyA = a->transform().find("Body")->gameObject().getComponent<Everything>();
  auto* bodyB = b->transform().find("Body")->gameObject().getComponent<Everything>();
  ASSERT_TRUE(bodyA && bodyB);
  // Both instances come from the same template but end with different tints, so an override on one
  // must not leak into the other.
  EXPECT_EQ(bodyA->_tint, Vector4(0, 1, 0, 1));
  EXPECT_EQ(bodyB->_tint, Vector4(1, 0, 0, 128.0f / 255.0f));
  EXPECT_EQ(bodyB->_speed, 4.0f);                 // the template's, not overridden
  EXPECT_EQ(bodyB->_count, Everything()._count);  // nobody's: the default

  // Each instance's references point into its own copy.
  auto* rootB = b->getComponent<Everything>();
  EXPECT_EQ(rootB->_count, 3);
  // If the reference had stayed aimed at the template or at the sibling, this pointer would
  // differ, since each instance has its own Body.
  EXPECT_EQ(rootB->_transformRef, &b->transform().find("Body")->gameObject().transform());
  EXPECT_EQ(rootB->_listener.get(), b->getComponent<Listener>());
  b->getComponent<Listener>()->calls.clear();
  rootB->_onHit.raise();
  EXPECT_EQ(b->getComponent<Listener>()->calls, std::vector<std::string>{"hit"});
  // Raising B's event must leave A's Listener silent, which shows that the binding's target was
  // moved into B's copy along with the plain references.
  EXPECT_TRUE(a->getComponent<Listener>()->calls.empty());
}

TEST_F(SceneLoaderTest, OuterOverridesWinOverTheTemplatesOwnAndReferencesReachIntoInstances) {
  // The first two overrides name the same object, one for a component's fields and one for the
  // object's own settings, and both must apply. Objects inside the instance have no id in this
  // scene, so Pointer reaches them with the instance's id 5 plus a path from its root.
  auto roots = mustBuild(R"({"objects": [
    {"prefab": "prefabs/nested", "id": 5, "overrides": [
      {"path": "Inner/Body", "component": "Everything", "fields": {"_label": "outer"}},
      {"path": "Inner/Body", "active": false, "position": [0, 3, 0]}]},
    {"name": "Pointer", "components": [{"type": "Everything", "fields": {
      "_object": {"ref": 5, "path": "Inner/Body"}, "_listener": {"ref": 5, "path": "Inner"}}}]}
  ]})");
  ASSERT_EQ(roots.size(), 2u);
  GameObject& nested = *roots[0];
  EXPECT_EQ(nested.name(), "Nested");
  GameObject& inner = nested.transform().find("Inner")->gameObject();
  EXPECT_EQ(inner.getComponent<Everything>()->_count, 9);  // the nested template's override
  GameObject& body = nested.transform().find("Inner/Body")->gameObject();
  // The scene's override is applied on top of those the nested template makes, so the outermost
  // file has the last word.
  EXPECT_EQ(body.getComponent<Everything>()->_label, "outer");
  EXPECT_EQ(body.getComponent<Everything>()->_speed, 4.0f);
  EXPECT_FALSE(body.activeSelf());
  EXPECT_EQ(body.transform().localPosition(), Vector3(0, 3, 0));
  auto* pointer = roots[1]->getComponent<Everything>();
  EXPECT_EQ(pointer->_object, &body);
  // The path stops at Inner here, and the Listener is then looked up on that object because the
  // field's type asks for one.
  EXPECT_EQ(pointer->_listener.get(), inner.getComponent<Listener>());
}

// The name labels a failure, and each fragment must occur somewhere in the error. Splitting the
// expected text into fragments lets a case skip wording it does not want to pin down.
struct BadCase {
  const char* name;
  const char* text;
  std::vector<const char*> fragments;
};

TEST_F(SceneLoaderTest, MalformedScenesAreRefusedWithTheFileTheObjectAndTheField) {
  // Paths in the messages run from the root, as in /A/B, and an instance with no name of its own
  // appears under its template's name, /Pickup. Positions in arrays count from zero, so the 2.5 in
  // [1, 2.5] is reported at [1]. The out-of-range case is 3000000000, above the 32-bit limit of
  // 2147483647, and it must be refused and not wrapped round.
  const BadCase cases[] = {
      {"bad JSON", R"({"objects": [{"name": "A",)", {"test.json: not valid JSON: ", "line 1"}},
      {"not a scene", R"([1, 2])", {"test.json: expected an object with \"objects\""}},
      {"unknown component",
       R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       {"test.json: /A: unknown component type \"Nope\""}},
      {"unknown field",
       R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [
           {"type": "Everything", "fields": {"_nope": 1}}]}]}]})",
       {"test.json: /A/B: field \"_nope\": Everything has no field \"_nope\""}},
      {"wrong type",
       R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"_count": "three"}}]}]})",
       {"test.json: /A: field \"_count\": expected an integer, not a string"}},
      {"wrong element type",
       R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"_ints": [1, 2.5]}}]}]})",
       {"test.json: /A: field \"_ints\": [1]: expected an integer, not 2.5"}},
      {"integer out of range",
       R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"_count": 3000000000}}]}]})",
       {"test.json: /A: field \"_count\": 3000000000 is more than 2147483647"}},
      {"dangling id",
       R"({"objects": [{"name": "Track", "children": [{"name": "Spline", "components": [
           {"type": "Everything", "fields": {"_object": {"ref": 17}}}]}]}]})",
       {"test.json: /Track/Spline: field \"_object\": no object with id 17"}},
      {"duplicate id",
       R"({"objects": [{"name": "A", "id": 1}, {"name": "B", "id": 1}]})",
       {"test.json: /B: id 1 is also used by /A"}},
      {"component of the wrong type",
       R"({"objects": [{"name": "A", "id": 1, "components": [{"type": "Everything", "fields": {"_listener": {"ref": 1}}}]}]})",
       {"test.json: /A: field \"_listener\": object /A (id 1) has no Listener"}},
      {"missing template",
       R"({"objects": [{"name": "Root", "children": [{"prefab": "prefabs/nope", "name": "Ghost"}]}]})",
       {"test.json: /Root/Ghost: template \"prefabs/nope\": no template at "
        "assets/prefabs/nope.json"}},
      {"template path escaping",
       R"({"objects": [{"prefab": "../../etc/passwd", "name": "X"}]})",
       {"test.json: /X: template \"../../etc/passwd\": ", "leaves the assets folder"}},
      {"asset path escaping",
       R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"_prefab": "/etc/passwd"}}]}]})",
       {"test.json: /A: field \"_prefab\": template \"/etc/passwd\": ",
        "is not relative to the assets folder"}},
      {"unknown layer",
       R"({"objects": [{"name": "A", "layer": "Lava"}]})",
       {"test.json: /A: \"layer\": no layer is named \"Lava\""}},
      {"unknown mask layer",
       R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"_mask": ["Player", "Lava"]}}]}]})",
       {"test.json: /A: field \"_mask\": [1]: no layer is named \"Lava\""}},
      {"bad colour",
       R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"_tint": "#12345"}}]}]})",
       {"test.json: /A: field \"_tint\": colour \"#12345\""}},
      {"colour with a letter that is not a hex digit",
       R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"_tint": "#ff88zz"}}]}]})",
       {"test.json: /A: field \"_tint\": colour \"#ff88zz\": expected \"#rgb\""}},
      {"unknown enum value",
       R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"_mood": "Happy"}}]}]})",
       {"test.json: /A: field \"_mood\": Mood has no value \"Happy\""}},
      {"unknown key",
       R"({"objects": [{"name": "A", "colour": [1, 0, 0]}]})",
       {"test.json: /A: unknown key \"colour\""}},
      {"transform as a component",
       R"({"objects": [{"name": "A", "components": [{"type": "Transform"}]}]})",
       {"test.json: /A: component [0]: the Transform is written as"}},
      {"unknown operation",
       R"({"objects": [{"name": "A", "id": 1, "components": [{"type": "Listener"}, {"type": "Everything", "fields": {
           "_onHit": [{"target": {"ref": 1}, "component": "Listener", "operation": "jump"}]}}]}]})",
       {"test.json: /A: field \"_onHit\": [0]: Listener has no operation \"jump\""}},
      {"override of a missing object",
       R"({"objects": [{"prefab": "prefabs/pickup", "overrides": [{"path": "Wheel", "active": false}]}]})",
       {"test.json: /Pickup: override [0]: the template has no object \"Wheel\""}},
      {"bad field inside an override",
       R"({"objects": [{"prefab": "prefabs/pickup", "overrides": [{"path": "Body", "component": "Everything", "fields": {"_speed": true}}]}]})",
       {"test.json: /Pickup/Body: field \"_speed\": expected a number, not a bool"}},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh vector for each case, so the emptiness check below speaks for this build alone.
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error = build(c.text, roots);
    for (const char* f : c.fragments) {
      EXPECT_NE(error.find(f), std::string::npos) << "wanted: " << f << "\n   got: " << error;
    }
    // Refusal is all or nothing: objects that were fine before the error was met must not be
    // returned either.
    EXPECT_TRUE(roots.empty());
  }
}

TEST_F(SceneLoaderTest, TemplateFilesThatAreBrokenOrCyclicAreRefused) {
  useAssets(fixtureAssets().parent_path() / "broken");
  // In the first case Loop uses cycle_a, whose child uses cycle_b, whose child uses cycle_a again.
  // The error lists that chain, and its path grows by one "in template" step for each file
  // entered. A child without a name is shown by its position, as in /A/[0].
  struct Case {
    const char* text;
    std::vector<const char*> fragments;
  } cases[] = {
      {R"({"objects": [{"prefab": "prefabs/cycle_a", "name": "Loop"}]})",
       {"test.json: /Loop: in template broken/prefabs/cycle_a.json: /A/[0]: in template "
        "broken/prefabs/cycle_b.json: /A/B/[0]: template \"prefabs/cycle_a\": ",
        "a cycle of template instances: prefabs/cycle_a.json -> prefabs/cycle_b.json -> "
        "prefabs/cycle_a.json"}},
      {R"({"objects": [{"prefab": "prefabs/bad_json", "name": "Half"}]})",
       {"test.json: /Half: template \"prefabs/bad_json\": broken/prefabs/bad_json.json: not "
        "valid JSON"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error = build(c.text, roots);
    for (const char* f : c.fragments) {
      EXPECT_NE(error.find(f), std::string::npos) << "wanted: " << f << "\n   got: " << error;
    }
    EXPECT_TRUE(roots.empty());
  }
  std::vector<std::unique_ptr<GameObject>> roots;
  std::string error;
  // The same kinds of refusal through loadFile, where the message starts with the file's own path
  // and not with test.json.
  EXPECT_FALSE(SceneLoader::loadFile("scenes/bad_ref.json", roots, error));
  EXPECT_EQ(error,
            "broken/scenes/bad_ref.json: /Track/Spline: field \"_object\": no object "
            "with id 17");
  // The path climbs out of the current assets folder, broken, and is refused for that reason
  // before any question of what the file holds.
  EXPECT_FALSE(SceneLoader::loadFile("../assets/scenes/main.json", roots, error));
  EXPECT_NE(error.find("leaves the assets folder"), std::string::npos) << error;
}

TEST_F(SceneLoaderTest, ABadSceneLeavesTheRunningOneAndWritesAnErrorEvent) {
  const auto dir = fixtureAssets().parent_path() / "broken";
  useAssets(dir);
  std::string error;
  // The build list comes from this folder: index 0 is a good scene, and index 1 is the one with
  // the dangling reference.
  ASSERT_TRUE(installDataLayer(dir, error)) << error;
  std::vector<std::string> errors;
  // Collects the error events only, and writes to a local vector, so the listener is removed as
  // soon as the frame is over.
  int id = EventLog::addListener([&](const EventLine& entry) {
    const Json& e = entry.json();
    if (e.value("event", "") == "error") errors.push_back(e.value("message", ""));
  });

  ASSERT_TRUE(SceneManager::loadSceneNow(0));
  GameObject* keep = SceneManager::activeScene().getRootGameObjects().at(0);
  ASSERT_EQ(keep->name(), "Keep");
  // Becomes empty if the object is destroyed, so it can be asked about survival where the raw
  // pointer could not.
  Ref<GameObject> keepRef(keep);

  SceneManager::loadScene(1);
  world.tick();  // the load runs at the end of the frame, and is refused
  EventLog::removeListener(id);

  // The old scene must not be torn down until the new one has been built. Unloading first would
  // leave nothing running after a refusal.
  EXPECT_TRUE(keepRef);
  EXPECT_EQ(SceneManager::activeScene().name(), "Main");
  // Still exactly one root, so no part of the refused scene slipped in.
  ASSERT_EQ(SceneManager::activeScene().rootCount(), 1u);
  EXPECT_TRUE(keep->activeInHierarchy());
  // One failed load gives one event; reporting it again at a higher level would make this two.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            "broken/scenes/bad_ref.json: /Track/Spline: field \"_object\": no object with id 17");
  EXPECT_TRUE(log.contains("/Track/Spline: field \"_object\": no object with id 17"));
}

TEST_F(SceneLoaderTest, TheBuildListDrivesLoadingByIndex) {
  std::string error;
  ASSERT_TRUE(installDataLayer(fixtureAssets(), error)) << error;
  ASSERT_EQ(SceneManager::sceneCountInBuildSettings(), 3);
  EXPECT_EQ(SceneManager::buildList()[0].name, "Main");
  EXPECT_EQ(SceneManager::buildList()[2].path, "scenes/level_2.json");

  // The own value is what the scene's Derived should hold; -1 marks Main, which is recognised by
  // its Base's _managerID instead. Going 2, 1, 0 shows that any index can follow another.
  const struct {
    int index;
    const char* scene;
    int own;
  } steps[] = {{2, "Level_2", 22}, {1, "Level_1", 11}, {0, "Main", -1}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.scene);
    // This only asks for the load; the tick on the next line carries it out, so the active scene
    // must not be read in between.
    SceneManager::loadScene(s.index);
    world.tick();
    Scene& scene = SceneManager::activeScene();
    EXPECT_EQ(scene.name(), s.scene);
    EXPECT_EQ(scene.buildIndex(), s.index);
    if (s.own >= 0) {
      // The search covers what is loaded now. Getting 11 after 22 shows that the previous scene's
      // Derived went away with it.
      auto* d = findObjectOfType<Derived>();
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->_own, s.own);
    } else {
      EXPECT_EQ(findObjectOfType<Base>()->_managerID, "ui");
    }
  }
  // The three scenes have indices 0 to 2, so 3 is the first one past the end: it returns false and
  // is logged.
  EXPECT_FALSE(SceneManager::loadSceneNow(3));
  EXPECT_TRUE(log.contains("build index 3"));
}

TEST_F(SceneLoaderTest, BuildListProblemsAreEachReported) {
  // Scenes are counted from zero, so the repeated name is reported at scene 1, the second entry.
  // An empty list is refused too.
  const struct {
    const char* text;
    const char* fragment;
  } cases[] = {
      {R"({"scenes": []})", "build.json: expected {\"scenes\""},
      {R"({"scenes": [{"name": "Main", "path": "scenes/main.json"}, {"name": "Main", "path": "scenes/level_1.json"}]})",
       "build.json: scene 1: the name \"Main\" is used twice"},
      {R"({"scenes": [{"name": "Main", "path": "../main.json"}]})",
       "build.json: scene 0: \"path\": \"../main.json\" leaves the assets folder"},
      {R"({"scenes": [{"name": "Main", "path": "scenes/none.json"}]})",
       "build.json: scene 0: \"path\": no scene file at assets/scenes/none.json"},
      {R"({"scenes": [{"name": "Main"}]})", "build.json: scene 0: \"path\": expected a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<SceneInfo> scenes;
    std::vector<std::string> errors;
    EXPECT_FALSE(
        BuildList::parse(Json::parse(c.text), "build.json", fixtureAssets(), scenes, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.fragment), std::string::npos) << errors[0];
    // Nothing is returned even when some entries are good: in the repeated-name case the first
    // scene is valid on its own but is still not handed back.
    EXPECT_TRUE(scenes.empty());
  }
}

}  // namespace
}  // namespace engine::test
