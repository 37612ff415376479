// SPDX-License-Identifier: MIT
// The registry, defaults, and every field kind through a load → save → load round trip.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/data/scene_writer.hpp"
#include "tests/engine/data/data_test_fixture.hpp"

namespace engine::test {
namespace {

using TypeRegistryTest = DataTest;

// Covers the type registry and then pushes every kind of field through files. Lookups by name and
// by C++ type must agree, and derived types must expose what their base declares. The round trip
// builds kEveryKind, checks it with expectEveryKind, saves it, builds the saved JSON and runs the
// same checks again, so a loss on either side shows up. The last test goes through a real file and
// looks at what the writer reports when something cannot be saved.
TEST_F(TypeRegistryTest, FindsTypesByNameAndByTypeAndNamesComponents) {
  const TypeInfo* e = TypeRegistry::find("Everything");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e, TypeRegistry::find(typeid(Everything)));
  EXPECT_EQ(TypeRegistry::find("Nope"), nullptr);
  EXPECT_EQ(TypeRegistry::find(typeid(Unregistered)), nullptr);
  Everything c;
  EXPECT_EQ(c.typeName(), "Everything");
  Derived d;
  EXPECT_EQ(d.typeName(), "Derived");
}

TEST_F(TypeRegistryTest, DerivedTypesInheritFieldsAndOperations) {
  const TypeInfo* d = TypeRegistry::find("Derived");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->base(), TypeRegistry::find("Base"));
  ASSERT_NE(d->findField("_managerID"), nullptr);
  ASSERT_NE(d->findField("_own"), nullptr);
  EXPECT_NE(d->findOperation("ping"), nullptr);
  std::vector<std::string> names;
  for (const FieldInfo* f : d->allFields()) names.push_back(f->name);
  // Base fields come first, then the type's own, and this comparison pins that order.
  EXPECT_EQ(names, (std::vector<std::string>{"_managerID", "_own"}));

  // Sets an inherited field and an own field in one "fields" object, to show that the loader finds
  // both through the derived type alone.
  auto roots = mustBuild(R"({"objects": [{"name": "M", "components": [
      {"type": "Derived", "fields": {"_managerID": "camera", "_own": 4}}]}]})");
  auto* m = roots.at(0)->getComponent<Derived>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->_managerID, "camera");
  EXPECT_EQ(m->_own, 4);
}

TEST_F(TypeRegistryTest, TheFileOverridesOnlyTheFieldsItNames) {
  auto roots = mustBuild(R"({"objects": [{"name": "A", "components": [
      {"type": "Everything"}, {"type": "Everything", "fields": {"_speed": 9.5}}]}]})");
  auto all = roots.at(0)->getComponents<Everything>();
  ASSERT_EQ(all.size(), 2u);
  // A freshly constructed object supplies the expected defaults, so changing a default in the
  // component does not break this test.
  Everything fresh;
  EXPECT_EQ(all[0]->_speed, fresh._speed);
  EXPECT_EQ(all[0]->_count, fresh._count);
  EXPECT_EQ(all[0]->_label, fresh._label);
  EXPECT_EQ(all[1]->_speed, 9.5f);
  EXPECT_EQ(all[1]->_count, fresh._count);
  // The second component sets only _speed; its other fields must match the defaults just as those
  // of the component with no "fields" do.
  EXPECT_EQ(all[1]->_v3, fresh._v3);
}

// Every kind of field, set away from its default, with references forwards and backwards.
constexpr const char* kEveryKind = R"({"objects": [
  {"name": "Root", "id": 1, "layer": "Pickup", "active": false, "tag": "Finish",
   "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
   "components": [
     {"type": "Everything", "fields": {
       "_flag": false, "_count": -42, "_speed": 0.125, "_label": "héllo \"quoted\"",
       "_v2": [5, 6], "_v3": [7, 8, 9], "_v4": [1, 0, -1, 0.5],
       "_rotation": [30, 45, 60], "_tint": "#ff8000", "_rgba": [0.25, 0.5, 0.75, 1],
       "_mood": "Angry", "_mask": ["Player", "Pickup"],
       "_ints": [1, 2, 3], "_triple": [0.5, 1.5, 2.5], "_names": ["a", "b"],
       "_points": [[0, 0, 1], [0, 0, 2]], "_bools": [true, false, true],
       "_moods": ["Sleepy", 0], "_palette": ["#00ff00ff", [0, 0, 1, 1]],
       "_object": {"ref": 2}, "_transformRef": {"ref": 2}, "_listener": {"ref": 3},
       "_rawListener": {"ref": 1}, "_path": [{"ref": 1}, {"ref": 2}, null],
       "_prefab": "prefabs/pickup",
       "_onHit": [{"target": {"ref": 3}, "component": "Listener", "operation": "hit"}],
       "_onCount": [{"target": {"ref": 1}, "component": "Listener", "operation": "takeInt",
                     "useEventArgument": true},
                    {"target": {"ref": 3}, "component": "Listener", "operation": "takeMood",
                     "argument": "Sleepy"}],
       "_onListener": [{"target": {"ref": 1}, "component": "Listener",
                        "operation": "takeListener", "argument": {"ref": 3}}]
     }},
     {"type": "Listener", "enabled": false, "fields": {"_tag": 1}}
   ],
   "children": [
     {"name": "Child", "id": 2, "components": [{"type": "Listener", "fields": {"_tag": 2}}]},
     {"name": "Other", "id": 3, "components": [{"type": "Listener", "fields": {"_tag": 3}}]}
   ]}
]})";

// Runs on the first load and again on the reloaded save, so it finds objects by their place in the
// tree and not by file ids. It must return void because the ASSERT macros return from the function
// they stand in; a failed one ends this helper but not the test that called it.
void expectEveryKind(const GameObject& root) {
  SCOPED_TRACE("every field kind");
  // The file says "Pickup"; the layer table turns the name into index 9, the same index that
  // supplies the second bit of _mask below.
  EXPECT_EQ(root.layer(), 9);
  EXPECT_FALSE(root.activeSelf());
  EXPECT_EQ(root.tag(), "Finish");
  EXPECT_EQ(root.transform().localPosition(), Vector3(1, 2, 3));
  // Rotations are written as Euler degrees and held in another form, so they are compared by the
  // angle between them and not for exact equality.
  EXPECT_LT(angle(root.transform().localRotation(), euler(0, 90, 0)), 0.01f);
  EXPECT_EQ(root.transform().localScale(), Vector3(2, 2, 2));
  const Everything* e = root.getComponent<Everything>();
  ASSERT_NE(e, nullptr);
  GameObject* child = root.child(0);
  GameObject* other = root.child(1);
  ASSERT_TRUE(child && other);
  EXPECT_FALSE(e->_flag);
  EXPECT_EQ(e->_count, -42);
  EXPECT_EQ(e->_speed, 0.125f);
  EXPECT_EQ(e->_label, "héllo \"quoted\"");
  EXPECT_EQ(e->_v2, Vector2(5, 6));
  EXPECT_EQ(e->_v3, Vector3(7, 8, 9));
  EXPECT_EQ(e->_v4, Vector4(1, 0, -1, 0.5f));
  EXPECT_LT(angle(e->_rotation, euler(30, 45, 60)), 0.01f);
  EXPECT_NEAR(e->_tint.r, 1.0f, 1e-6);
  // Hex 80 is 128, so green is 128 / 255, about 0.502, and not exactly one half.
  EXPECT_NEAR(e->_tint.g, 128.0f / 255.0f, 1e-6);
  EXPECT_NEAR(e->_tint.b, 0.0f, 1e-6);
  EXPECT_NEAR(e->_tint.a, 1.0f, 1e-6);
  EXPECT_EQ(e->_rgba.g, 0.5f);
  EXPECT_EQ(e->_mood, Mood::Angry);
  // "Player" is layer 8 and "Pickup" is layer 9, so the mask is 256 + 512 = 768.
  EXPECT_EQ(e->_mask, (1u << 8) | (1u << 9));
  EXPECT_EQ(e->_ints, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(e->_triple, (std::array<float, 3>{0.5f, 1.5f, 2.5f}));
  EXPECT_EQ(e->_names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(e->_points, (std::vector<Vector3>{{0, 0, 1}, {0, 0, 2}}));
  EXPECT_EQ(e->_bools, (std::vector<bool>{true, false, true}));
  // The file mixes both enum forms, the name "Sleepy" and the number 0, which is Calm.
  EXPECT_EQ(e->_moods, (std::vector<Mood>{Mood::Sleepy, Mood::Calm}));
  ASSERT_EQ(e->_palette.size(), 2u);
  EXPECT_EQ(e->_palette[0], Vector4(0, 1, 0, 1));
  EXPECT_EQ(e->_object, child);
  EXPECT_EQ(e->_transformRef, &child->transform());
  EXPECT_EQ(e->_listener.get(), other->getComponent<Listener>());
  // Id 1 is the object that holds this very component, and its Listener comes later in the same
  // component list, so the reference can only resolve once that list has been built.
  EXPECT_EQ(e->_rawListener, root.getComponent<Listener>());
  ASSERT_EQ(e->_path.size(), 3u);
  EXPECT_EQ(e->_path[0].get(), &root.transform());
  EXPECT_EQ(e->_path[1].get(), &child->transform());
  // A null in the list keeps its slot; dropping it would shorten the path to two entries.
  EXPECT_EQ(e->_path[2].get(), nullptr);
  ASSERT_TRUE(e->_prefab);
  EXPECT_EQ(e->_prefab.path(), "prefabs/pickup");
  EXPECT_EQ(e->_prefab->name(), "pickup");
  EXPECT_EQ(e->_onHit.boundCount(), 1u);
  EXPECT_EQ(e->_onCount.boundCount(), 2u);
  EXPECT_EQ(e->_onListener.boundCount(), 1u);
  const Listener* own = root.getComponent<Listener>();
  EXPECT_FALSE(own->enabled());
  EXPECT_EQ(own->_tag, 1);

  // The bindings survived as bindings: raising calls what the file named.
  Listener* otherListener = other->getComponent<Listener>();
  Listener* rootListener = root.getComponent<Listener>();
  // Both logs are emptied first so that the comparisons below see only the three raises that
  // follow.
  otherListener->calls.clear();
  rootListener->calls.clear();
  e->_onHit.raise();
  e->_onCount.raise(12);
  // The event passes null, yet the binding has a fixed argument, the object with id 3, so the
  // operation receives Other's Listener and the event's value is ignored.
  e->_onListener.raise(nullptr);
  // "hit" comes from _onHit and "mood:7" from the fixed "Sleepy" in _onCount. The 12 that was
  // raised reaches only the root's takeInt, which asked for the event's own argument.
  EXPECT_EQ(otherListener->calls, (std::vector<std::string>{"hit", "mood:7"}));
  EXPECT_EQ(rootListener->calls, (std::vector<std::string>{"int:12", "listener:Other"}));
}

TEST_F(TypeRegistryTest, EveryFieldKindRoundTripsThroughSaveAndLoad) {
  auto first = mustBuild(kEveryKind);
  ASSERT_EQ(first.size(), 1u);
  expectEveryKind(*first[0]);

  std::vector<std::string> problems;
  Json saved = SceneWriter::write(constRoots(first), &problems);
  // front() on an empty vector would be undefined, but the streamed message is evaluated only when
  // the check fails, and then there is at least one problem.
  EXPECT_TRUE(problems.empty()) << problems.front();

  std::vector<std::unique_ptr<GameObject>> second;
  std::string error;
  ASSERT_TRUE(SceneLoader::build(saved, "saved.json", second, error)) << error << "\n"
                                                                      << saved.dump(2);
  ASSERT_EQ(second.size(), 1u);
  expectEveryKind(*second[0]);
  // Saving the reloaded scene writes the same file.
  EXPECT_EQ(SceneWriter::write(constRoots(second)).dump(2), saved.dump(2));
}

TEST_F(TypeRegistryTest, SavedFilesLoadFromDiskAndNameTheUnsaveable) {
  auto roots = mustBuild(R"({"objects": [{"name": "A", "id": 4, "components": [
      {"type": "Everything", "fields": {"_object": {"ref": 4}}}]}]})");
  // Two things that cannot be written: a component type the registry does not know, and below it a
  // reference to an object outside the saved roots.
  roots[0]->addComponent<Unregistered>();
  auto outside = GameObject::createDetached("Outside");
  roots[0]->getComponent<Everything>()->_transformRef = &outside->transform();

  std::vector<std::string> problems;
  // The process id in the name keeps test runs that happen side by side from overwriting each
  // other's file.
  auto file = std::filesystem::temp_directory_path() /
              ("hr_data_saved_scene_" + std::to_string(::getpid()) + ".json");
  std::string error;
  // Problems do not make the save fail: the call still returns true, writes what it can and lists
  // the rest.
  ASSERT_TRUE(SceneWriter::writeFile(file, constRoots(roots), error, &problems)) << error;
  ASSERT_EQ(problems.size(), 2u);
  // The reference is reported before the component, matching the order of the components on the
  // object: Everything came from the file and Unregistered was added after it.
  EXPECT_NE(problems[1].find("/A: component Unregistered is not registered"), std::string::npos)
      << problems[1];
  EXPECT_NE(problems[0].find("/A: Everything._transformRef: refers to /Outside"), std::string::npos)
      << problems[0];

  // loadFile takes a path relative to the assets folder, so the temporary folder has to become
  // that folder before the file can be read by its bare name.
  Resources::setAssetsDirectory(file.parent_path());
  std::vector<std::unique_ptr<GameObject>> back;
  ASSERT_TRUE(SceneLoader::loadFile(file.filename().string(), back, error)) << error;
  std::filesystem::remove(file);
  const Everything* e = back.at(0)->getComponent<Everything>();
  EXPECT_EQ(e->_object, back[0].get());
  // The reference to itself survives the trip, while the one that pointed outside comes back as
  // null.
  EXPECT_EQ(e->_transformRef, nullptr);
}

}  // namespace
}  // namespace engine::test
