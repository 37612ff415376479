// SPDX-License-Identifier: MIT
// Cloning through the registry: values are copied, references inside the cloned tree point
// at the clones and references outside it stay.
#include <gtest/gtest.h>

#include "engine/data/object_cloner.hpp"
#include "tests/engine/data/data_test_fixture.hpp"

namespace engine::test {
namespace {

using ObjectClonerTest = DataTest;

// Clones an object tree built from scene text and checks where every reference in the copy points.
// Ids 1 and 2 lie inside the cloned tree and 9 outside it, and the fields, the path list and the
// event bindings mix both kinds. The first test calls the cloner directly and inspects a detached
// copy; the second hands the objects to the active scene and goes through instantiate. The fixture
// has to register the component types and load the layer names before this text can be built.
constexpr const char* kTree = R"({"objects": [
  {"name": "Root", "id": 1, "layer": "Player", "position": [1, 2, 3], "rotation": [0, 45, 0],
   "components": [{"type": "Everything", "fields": {
       "_count": 5, "_label": "orig", "_ints": [4, 5],
       "_object": {"ref": 2}, "_listener": {"ref": 2}, "_transformRef": {"ref": 9},
       "_rawListener": {"ref": 9}, "_path": [{"ref": 1}, {"ref": 2}, {"ref": 9}],
       "_prefab": "prefabs/pickup",
       "_onHit": [{"target": {"ref": 2}, "component": "Listener", "operation": "hit"},
                  {"target": {"ref": 9}, "component": "Listener", "operation": "hit"}],
       "_onListener": [{"target": {"ref": 9}, "component": "Listener",
                        "operation": "takeListener", "argument": {"ref": 2}}]}}],
   "children": [
     {"name": "Child", "id": 2, "active": false,
      "components": [{"type": "Listener", "enabled": false, "fields": {"_tag": 8}}]}
   ]},
  {"name": "Outside", "id": 9, "components": [{"type": "Listener"}]}
]})";

TEST_F(ObjectClonerTest, ReferencesInsideTheTreeFollowTheCloneAndOutsideOnesStay) {
  auto roots = mustBuild(kTree);
  ASSERT_EQ(roots.size(), 2u);
  // The references stay valid only while roots owns the objects, so the vector has to live to the
  // end of the test.
  GameObject& root = *roots[0];
  GameObject& outside = *roots[1];
  std::string error;
  auto copy = ObjectCloner::clone(root, error);
  ASSERT_TRUE(copy) << error;

  EXPECT_EQ(copy->name(), "Root");
  // The scene text says "Player", which the fixture's layer names resolve to 8; the clone carries
  // the number.
  EXPECT_EQ(copy->layer(), 8);
  EXPECT_EQ(copy->transform().localPosition(), Vector3(1, 2, 3));
  EXPECT_LT(angle(copy->transform().localRotation(), euler(0, 45, 0)), 0.01f);
  ASSERT_EQ(copy->childCount(), 1u);
  GameObject* child = copy->child(0);
  EXPECT_NE(child, root.child(0));
  // Child is inactive and its listener disabled in the text. Both flags are copied as they stand,
  // not reset to their defaults.
  EXPECT_FALSE(child->activeSelf());
  Listener* childListener = child->getComponent<Listener>();
  ASSERT_NE(childListener, nullptr);
  EXPECT_FALSE(childListener->enabled());
  EXPECT_EQ(childListener->_tag, 8);

  const Everything* e = copy->getComponent<Everything>();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->_count, 5);
  EXPECT_EQ(e->_label, "orig");
  EXPECT_EQ(e->_ints, (std::vector<int>{4, 5}));
  // The prefab is compared by pointer: the clone shares the loaded asset instead of duplicating
  // it.
  EXPECT_EQ(e->_prefab.shared(), root.getComponent<Everything>()->_prefab.shared());
  // Inside: the clones.
  EXPECT_EQ(e->_object, child);
  EXPECT_EQ(e->_listener.get(), childListener);
  ASSERT_EQ(e->_path.size(), 3u);
  EXPECT_EQ(e->_path[0].get(), &copy->transform());
  EXPECT_EQ(e->_path[1].get(), &child->transform());
  // Outside: unchanged.
  EXPECT_EQ(e->_path[2].get(), &outside.transform());
  EXPECT_EQ(e->_transformRef, &outside.transform());
  // A raw pointer is treated like a Ref: it holds a component of the outside object, so it is
  // kept.
  EXPECT_EQ(e->_rawListener, outside.getComponent<Listener>());

  // Bound listeners too: the clone's event calls the cloned child and the same outsider.
  Listener* outsideListener = outside.getComponent<Listener>();
  e->_onHit.raise();
  // The binding has its own argument, {"ref": 2}, which takes the place of the null passed here;
  // the outside listener therefore records "listener:Child".
  e->_onListener.raise(nullptr);
  EXPECT_EQ(childListener->calls, std::vector<std::string>{"hit"});
  EXPECT_EQ(outsideListener->calls, (std::vector<std::string>{"hit", "listener:Child"}));
  // A binding still aimed at the original child would have left a "hit" here.
  EXPECT_TRUE(root.child(0)->getComponent<Listener>()->calls.empty());
  // The original is untouched.
  EXPECT_EQ(root.getComponent<Everything>()->_object, root.child(0));
}

TEST_F(ObjectClonerTest, InstantiateClonesLiveObjectsIntoTheScene) {
  // Comes before instantiate, which depends on the cloner to copy a live object.
  ObjectCloner::install();
  auto roots = mustBuild(kTree);
  // adopt takes ownership and leaves roots[0] empty, so the object is reached through the returned
  // pointer from here on.
  GameObject* original = SceneManager::activeScene().adopt(std::move(roots[0]));
  SceneManager::activeScene().adopt(std::move(roots[1]));
  GameObject* copy = instantiate(*original);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isDetached());
  // Two adopted roots plus the copy; its child is not a root and does not count.
  EXPECT_EQ(SceneManager::activeScene().rootCount(), 3u);
  EXPECT_EQ(copy->getComponent<Everything>()->_object, copy->child(0));
  EXPECT_TRUE(copy->activeInHierarchy());

  original->addComponent<Unregistered>();
  // One component the registry does not know fails the whole clone: the result is null, and the
  // root count below stays at 3 because no partial copy enters the scene.
  EXPECT_EQ(instantiate(*original), nullptr);
  EXPECT_TRUE(log.contains("cannot clone \"Root\": component Unregistered"));
  EXPECT_EQ(SceneManager::activeScene().rootCount(), 3u);
}

}  // namespace
}  // namespace engine::test
