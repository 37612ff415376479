// SPDX-License-Identifier: MIT
// The order of lifecycle calls in the cases the game relies on.
#include <gtest/gtest.h>

#include "tests/support/test_world.hpp"

using engine::Component;
using engine::GameObject;
using engine::test::Probe;
using engine::test::TestWorld;
using Calls = std::vector<std::string>;

namespace {

struct LifecycleTest : ::testing::Test {
  Calls calls;  // before the world: its shutdown still writes here
  TestWorld world;

  Probe& probe(GameObject* o, const std::string& name) {
    return o->addComponent<Probe>(&calls, name);
  }
};

TEST_F(LifecycleTest, ActiveObjectGetsAwakeAndEnableAtOnceAndStartBeforeFirstUpdate) {
  GameObject* o = world.create("A");
  Probe& a = probe(o, "a");
  Probe& b = probe(o, "b");
  EXPECT_EQ(calls, (Calls{"a.awake", "a.onEnable", "b.awake", "b.onEnable"}));
  world.tick();
  EXPECT_EQ(calls, (Calls{"a.awake", "a.onEnable", "b.awake", "b.onEnable", "a.start", "b.start"}));
  EXPECT_EQ(a.updates, 1);
  EXPECT_EQ(b.updates, 1);
}

TEST_F(LifecycleTest, InactiveObjectWaitsForAwakeUntilFirstActivated) {
  GameObject* o = world.create("A");
  o->setActive(false);
  probe(o, "a");
  world.tick(3);
  EXPECT_TRUE(calls.empty());
  o->setActive(true);
  EXPECT_EQ(calls, (Calls{"a.awake", "a.onEnable"}));
  o->setActive(false);
  o->setActive(true);
  world.tick();
  EXPECT_EQ(calls, (Calls{"a.awake", "a.onEnable", "a.onDisable", "a.onEnable", "a.start"}));
}

TEST_F(LifecycleTest, DisabledComponentIsAwokenButNotEnabledUntilSwitchedOn) {
  GameObject* o = world.create("A");
  o->setActive(false);
  Probe& a = probe(o, "a");
  a.setEnabled(false);
  o->setActive(true);
  world.tick();
  EXPECT_EQ(calls, (Calls{"a.awake"}));
  EXPECT_EQ(a.updates, 0);
  a.setEnabled(true);
  world.tick();
  EXPECT_EQ(calls, (Calls{"a.awake", "a.onEnable", "a.start"}));
  EXPECT_EQ(a.updates, 1);
}

TEST_F(LifecycleTest, DeactivatingParentDisablesChildrenInOrderAndReactivatingEnablesThem) {
  GameObject* parent = world.create("P");
  GameObject* c1 = world.create("C1", &parent->transform());
  GameObject* c2 = world.create("C2", &parent->transform());
  probe(parent, "p");
  probe(c1, "c1");
  probe(c2, "c2");
  calls.clear();
  parent->setActive(false);
  EXPECT_FALSE(c1->activeInHierarchy());
  EXPECT_TRUE(c1->activeSelf());
  parent->setActive(true);
  EXPECT_EQ(calls, (Calls{"p.onDisable", "c1.onDisable", "c2.onDisable", "p.onEnable",
                          "c1.onEnable", "c2.onEnable"}));
}

TEST_F(LifecycleTest, ChildThatIsItselfInactiveStaysAsleepWhenParentActivates) {
  GameObject* parent = world.create("P");
  parent->setActive(false);
  GameObject* child = world.create("C", &parent->transform());
  child->setActive(false);
  probe(child, "c");
  parent->setActive(true);
  EXPECT_TRUE(calls.empty());
  child->setActive(true);
  EXPECT_EQ(calls, (Calls{"c.awake", "c.onEnable"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToEndOfFrameAndRunsDisableThenDestroy) {
  GameObject* o = world.create("A");
  GameObject* child = world.create("B", &o->transform());
  Probe& a = probe(o, "a");
  probe(child, "b");
  world.tick();
  calls.clear();
  engine::Ref<Probe> ref(&a);
  engine::Ref<GameObject> childRef(child);
  engine::destroy(o);
  EXPECT_TRUE(ref) << "still alive until the end of the frame";
  world.tick();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(calls, (Calls{"a.onDisable", "b.onDisable", "a.onDestroy", "b.onDestroy"}));
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
  GameObject* o = world.create("A");
  engine::Ref<GameObject> ref(o);
  engine::destroy(o, 0.5f);
  world.tick(25);  // 0.4167 s
  EXPECT_TRUE(ref);
  world.tick(6);  // 0.5167 s
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, NeverActivatedObjectGetsNoDestroyCallback) {
  GameObject* o = world.create("A");
  o->setActive(false);
  probe(o, "a");
  engine::destroy(o);
  world.tick();
  EXPECT_TRUE(calls.empty());
}

// Creates a sibling and destroys itself from update: the frame must survive both.
class Spawner : public Component {
 public:
  Calls* calls = nullptr;
  int spawned = 0;

 protected:
  void update() override {
    if (spawned++ == 0) {
      GameObject* o = GameObject::create("Spawned");
      o->addComponent<Probe>(calls, "spawned");
      engine::destroy(&gameObject());
    }
  }
};

TEST_F(LifecycleTest, InstantiateAndDestroyDuringUpdate) {
  GameObject* o = world.create("S");
  auto& s = o->addComponent<Spawner>();
  s.calls = &calls;
  engine::Ref<GameObject> ref(o);
  world.tick();
  EXPECT_FALSE(ref);
  EXPECT_EQ(calls, (Calls{"spawned.awake", "spawned.onEnable"}));
  world.tick();
  EXPECT_EQ(calls, (Calls{"spawned.awake", "spawned.onEnable", "spawned.start"}));
}

TEST_F(LifecycleTest, DestroyComponentAloneKeepsObject) {
  GameObject* o = world.create("A");
  Probe& a = probe(o, "a");
  engine::Ref<Probe> ref(&a);
  engine::destroy(&a);
  world.tick();
  EXPECT_FALSE(ref);
  EXPECT_EQ(o->getComponent<Probe>(), nullptr);
  EXPECT_EQ(calls, (Calls{"a.awake", "a.onEnable", "a.start", "a.onDisable", "a.onDestroy"}));
}

TEST_F(LifecycleTest, DetachedTreeRunsLifecycleWhenAdopted) {
  auto root = GameObject::createDetached("Root");
  probe(root.get(), "root");
  GameObject* child = GameObject::create("Child", &root->transform());
  probe(child, "child");
  EXPECT_TRUE(calls.empty());
  engine::SceneManager::activeScene().adopt(std::move(root));
  EXPECT_EQ(calls, (Calls{"root.awake", "root.onEnable", "child.awake", "child.onEnable"}));
}

TEST_F(LifecycleTest, ReparentingUnderInactiveParentDisables) {
  GameObject* inactive = world.create("Off");
  inactive->setActive(false);
  GameObject* o = world.create("A");
  probe(o, "a");
  calls.clear();
  o->transform().setParent(&inactive->transform());
  EXPECT_EQ(calls, (Calls{"a.onDisable"}));
  o->transform().setParent(nullptr);
  EXPECT_EQ(calls, (Calls{"a.onDisable", "a.onEnable"}));
}

// Looks for a Probe below itself when it wakes, as components that find their parts at
// creation do.
class Finder : public Component {
 public:
  Probe* found = nullptr;

 protected:
  void awake() override { found = getComponentInChildren<Probe>(); }
};

TEST_F(LifecycleTest, AwakeSeesActiveChildrenAsActive) {
  // A tree attached at once (a scene load, an instantiate)…
  auto root = GameObject::createDetached("Root");
  Finder& atLoad = root->addComponent<Finder>();
  GameObject::create("Child", &root->transform())->addComponent<Probe>();
  engine::SceneManager::activeScene().adopt(std::move(root));
  EXPECT_NE(atLoad.found, nullptr);
  // …and one switched on later.
  GameObject* parent = world.create("Parent");
  parent->setActive(false);
  Finder& later = parent->addComponent<Finder>();
  world.create("Child", &parent->transform())->addComponent<Probe>();
  parent->setActive(true);
  EXPECT_NE(later.found, nullptr);
}

TEST_F(LifecycleTest, LookupsRespectInactiveObjects) {
  GameObject* root = world.create("Root");
  GameObject* off = world.create("Off", &root->transform());
  off->setActive(false);
  Probe& p = probe(off, "p");
  EXPECT_EQ(root->getComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(root->getComponentInChildren<Probe>(true), &p);
  EXPECT_EQ(engine::findObjectOfType<Probe>(), nullptr);
  EXPECT_EQ(engine::findObjectOfType<Probe>(true), &p);
  EXPECT_EQ(off->getComponentInParent<Probe>(true), &p);
  EXPECT_EQ(root->getComponentsInChildren<Probe>(true).size(), 1u);
}

}  // namespace
