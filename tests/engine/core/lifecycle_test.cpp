// SPDX-License-Identifier: MIT
// The order of lifecycle calls in the cases the game relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

using engine::Component;
using engine::GameObject;
using engine::test::Probe;
using engine::test::TestWorld;
using Calls = std::vector<std::string>;

namespace {

// Probes append "name.callback" strings to one shared list, so a single comparison checks which
// callbacks ran and their order across objects. Updates are not in the list; they are counted in
// the probe's own updates field.
struct LifecycleTest : ::testing::Test {
  Calls calls;  // before the world: its shutdown still writes here
  TestWorld world;

  // The probe keeps the address of calls and writes there for as long as it lives. The returned
  // reference dies with the component, so tests that destroy it take a Ref first.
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
  // Switching off and on again before any tick must not repeat awake, and start is still owed: it
  // comes once, on the tick that follows.
  o->setActive(false);
  o->setActive(true);
  world.tick();
  EXPECT_EQ(calls, (Calls{"a.awake", "a.onEnable", "a.onDisable", "a.onEnable", "a.start"}));
}

TEST_F(LifecycleTest, DisabledComponentIsAwokenButNotEnabledUntilSwitchedOn) {
  GameObject* o = world.create("A");
  o->setActive(false);
  Probe& a = probe(o, "a");
  // Switched off while the object is inactive. On an active object addComponent would already have
  // run onEnable, and the list would hold more than a.awake.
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

// Both directions go parent first, then the children in the order they were created; switching off
// does not run the order backwards.
TEST_F(LifecycleTest, DeactivatingParentDisablesChildrenInOrderAndReactivatingEnablesThem) {
  GameObject* parent = world.create("P");
  GameObject* c1 = world.create("C1", &parent->transform());
  GameObject* c2 = world.create("C2", &parent->transform());
  probe(parent, "p");
  probe(c1, "c1");
  probe(c2, "c2");
  calls.clear();
  parent->setActive(false);
  // activeSelf is the object's own flag, which the parent leaves alone; activeInHierarchy also
  // depends on the ancestors. The untouched own flag is what lets the children come back with the
  // parent.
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

// The whole tree is disabled before anything in it gets onDestroy, so b.onDisable comes ahead of
// a.onDestroy. A component may thus still meet its relatives, already disabled, in its own
// onDisable.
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

// A tick is 1/60 s, so the 0.5 s delay ends around tick 30. The checks stand at ticks 25 and 31,
// clear of the boundary where float rounding could decide.
TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
  GameObject* o = world.create("A");
  engine::Ref<GameObject> ref(o);
  engine::destroy(o, 0.5f);
  world.tick(25);  // 0.4167 s
  EXPECT_TRUE(ref);
  world.tick(6);  // 0.5167 s
  EXPECT_FALSE(ref);
}

// An object that was never awoken leaves without onDisable or onDestroy, so onDestroy can count on
// awake having run.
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
  // Must be set before the first update, which hands it to the new probe. Setting it after
  // addComponent is early enough, since update waits for the tick.
  Calls* calls = nullptr;
  int spawned = 0;

 protected:
  // The counter limits the spawning to the first call. destroy only marks the object, so this
  // component is still alive when update returns.
  void update() override {
    if (spawned++ == 0) {
      GameObject* o = GameObject::create("Spawned");
      o->addComponent<Probe>(calls, "spawned");
      engine::destroy(&gameObject());
    }
  }
};

// An object made in the middle of a frame is awoken and enabled at once, but its start waits for
// the next tick. The spawner itself is gone by the end of the first one.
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

// destroy is called before the first tick, yet a.start is expected: the component lives through
// the rest of the frame like any other and is disabled and destroyed at its end.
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
  // Ownership of the whole tree passes to the scene here and root is empty afterwards. Until this
  // call nothing in the tree wakes, not even the child, which was created under a detached parent.
  engine::SceneManager::activeScene().adopt(std::move(root));
  EXPECT_EQ(calls, (Calls{"root.awake", "root.onEnable", "child.awake", "child.onEnable"}));
}

TEST_F(LifecycleTest, ReparentingUnderInactiveParentDisables) {
  GameObject* inactive = world.create("Off");
  inactive->setActive(false);
  GameObject* o = world.create("A");
  probe(o, "a");
  calls.clear();
  // The object's own active flag is unchanged; only its place in the tree disables it. Moving it
  // back to the top level therefore enables it again, without a second awake.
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
  // Without the true argument the lookup passes over inactive objects, so it succeeds only if the
  // children already count as active when the parent's awake runs.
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
  // Keeps the Finder asleep until the child exists. Under an active parent its awake would run
  // inside addComponent, before there was any Probe to find.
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
  // The search upwards starts at the object itself: p sits on off, not on a parent of it.
  EXPECT_EQ(off->getComponentInParent<Probe>(true), &p);
  EXPECT_EQ(root->getComponentsInChildren<Probe>(true).size(), 1u);
}

// A probe whose callbacks also run a test's action, for tree changes made from inside the
// lifecycle.
class Hook : public Probe {
 public:
  using Probe::Probe;
  std::function<void()> whenDisabled, whenDestroyed, whenEnabled;

 protected:
  // The probe records the call first, so whatever the action triggers appears after it in the
  // list. An unset action is skipped.
  void onEnable() override {
    Probe::onEnable();
    if (whenEnabled) whenEnabled();
  }
  void onDisable() override {
    Probe::onDisable();
    if (whenDisabled) whenDisabled();
  }
  void onDestroy() override {
    Probe::onDestroy();
    if (whenDestroyed) whenDestroyed();
  }
};

// A parent with three probed children a, b, c (`a` is a Hook), built afresh by build().
struct TreeChangeTest : LifecycleTest {
  GameObject* parent = nullptr;
  GameObject* kids[3] = {};
  Hook* a = nullptr;
  Probe* b = nullptr;
  Probe* c = nullptr;

  // The tick gets start out of the way and the clear drops the setup calls, so counts begin at
  // zero. Pointers from an earlier build are overwritten, and what they pointed to may already be
  // gone.
  void build() {
    parent = world.create("P");
    for (int i = 0; i < 3; ++i)
      kids[i] = world.create(std::string(1, char('A' + i)), &parent->transform());
    a = &kids[0]->addComponent<Hook>(&calls, "a");
    b = &probe(kids[1], "b");
    c = &probe(kids[2], "c");
    world.tick();
    calls.clear();
  }
  int count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
};

enum class DestroyWay { EndOfFrame, Immediate };

// destroy needs a tick to take effect, destroyImmediate does not. After either way the parent
// pointer must not be used.
void destroyParent(TestWorld& world, GameObject* parent, DestroyWay way) {
  if (way == DestroyWay::Immediate) {
    engine::destroyImmediate(parent);
  } else {
    engine::destroy(parent);
    world.tick();
  }
}

TEST_F(TreeChangeTest, ChildThatLeavesItsDyingParentInOnDisableSurvivesAndSiblingsAreNotSkipped) {
  for (DestroyWay way : {DestroyWay::EndOfFrame, DestroyWay::Immediate}) {
    SCOPED_TRACE(way == DestroyWay::Immediate ? "immediate" : "end of frame");
    build();
    engine::Ref<GameObject> moved(kids[0]), sibling(kids[1]);
    // Runs while the parent is disabling its children, so the child list shrinks under the walk:
    // with A gone, B moves from place 0 to 1's predecessor, and a plain index step would pass over
    // it.
    a->whenDisabled = [this] { kids[0]->transform().setParent(nullptr); };
    destroyParent(world, parent, way);
    EXPECT_EQ(count("b.onDisable"), 1);
    EXPECT_EQ(count("c.onDisable"), 1);
    EXPECT_EQ(count("b.onDestroy"), 1);
    EXPECT_EQ(count("c.onDestroy"), 1);
    EXPECT_FALSE(sibling);
    ASSERT_TRUE(moved) << "the child that left keeps living";
    EXPECT_EQ(count("a.onDestroy"), 0);
    EXPECT_EQ(moved->parent(), nullptr);
    EXPECT_FALSE(moved->isPendingDestroy());
    EXPECT_TRUE(moved->activeInHierarchy()) << "and is active again in its new place";
    EXPECT_TRUE(a->isActiveAndEnabled());
    int before = a->updates;
    world.tick(3);
    EXPECT_EQ(a->updates, before + 3);
    moved->setActive(false);
    moved->setActive(true);
    EXPECT_TRUE(a->isActiveAndEnabled());
    // The final destroy runs onDisable once more, and the action would then try to move the object
    // while it is itself being destroyed.
    a->whenDisabled = nullptr;
    engine::destroyImmediate(moved.get());
  }
}

TEST_F(TreeChangeTest, DestroyImmediateFromACallbackSkipsNoSibling) {
  struct Case {
    const char* name;
    bool destroyParent;  // otherwise the parent is only switched off
  };
  for (Case k : {Case{"destroy", true}, Case{"deactivate", false}}) {
    SCOPED_TRACE(k.name);
    build();
    engine::Ref<GameObject> victim(kids[1]), last(kids[2]);
    // B is destroyed from inside A's onDisable, before the outer walk reaches it. It must get its
    // callbacks once, from this nested call, and the walk must still arrive at C.
    a->whenDisabled = [this] { engine::destroyImmediate(kids[1]); };
    if (k.destroyParent) {
      engine::destroyImmediate(parent);
    } else {
      parent->setActive(false);
    }
    EXPECT_EQ(count("b.onDisable"), 1);
    EXPECT_EQ(count("c.onDisable"), 1) << "the sibling after the destroyed one still runs";
    EXPECT_EQ(count("b.onDestroy"), 1);
    EXPECT_EQ(count("c.onDestroy"), k.destroyParent ? 1 : 0);
    EXPECT_FALSE(victim);
    EXPECT_EQ(bool(last), !k.destroyParent);
    world.tick();
  }
}

TEST_F(TreeChangeTest, DestroyingAComponentDuringActivationSkipsNoOtherComponent) {
  GameObject* o = world.create("O");
  o->setActive(false);
  Probe& first = probe(o, "x");
  Hook& second = o->addComponent<Hook>(&calls, "y");
  probe(o, "z");
  engine::Ref<Probe> firstRef(first);
  // x sits before y in the component list, so removing it moves z from place 2 to 1. A walk that
  // stepped from index 1 to 2 would never wake z.
  second.whenEnabled = [&] { engine::destroyImmediate(&first); };
  o->setActive(true);
  EXPECT_EQ(count("z.awake"), 1);
  EXPECT_EQ(count("z.onEnable"), 1);
  EXPECT_EQ(count("x.onDestroy"), 1);
  EXPECT_FALSE(firstRef);
}

TEST_F(TreeChangeTest, ChangesToAnObjectInItsOnDestroyAreRefusedByName) {
  build();
  engine::test::LogCapture log;
  engine::Ref<GameObject> moved(kids[0]);
  GameObject* elsewhere = world.create("Elsewhere");
  // Both changes come too late, as A is already in its onDestroy. Each is refused with one logged
  // problem, hence the two expected below, and the name "A" comes from build().
  a->whenDestroyed = [&] {
    kids[0]->transform().setParent(&elsewhere->transform());
    kids[0]->addComponent<Probe>(&calls, "late");
  };
  engine::destroyImmediate(parent);
  EXPECT_FALSE(moved);
  EXPECT_EQ(elsewhere->childCount(), 0u);
  EXPECT_EQ(count("late.awake"), 0);
  EXPECT_TRUE(log.contains("\"A\"")) << ::testing::PrintToString(log.problems());
  EXPECT_EQ(log.problems().size(), 2u) << ::testing::PrintToString(log.problems());
}

TEST_F(TreeChangeTest, NothingMovesIntoATreeThatIsBeingDestroyed) {
  build();
  engine::test::LogCapture log;
  GameObject* outsider = world.create("Outsider");
  Probe& o = probe(outsider, "o");
  engine::Ref<GameObject> ref(outsider);
  // C has not had its own onDisable yet when this runs, but its tree is already doomed. If the
  // move were accepted, the outsider would be destroyed along with C.
  a->whenDisabled = [&] { outsider->transform().setParent(&kids[2]->transform()); };
  engine::destroyImmediate(parent);
  ASSERT_TRUE(ref);
  EXPECT_EQ(outsider->parent(), nullptr);
  EXPECT_TRUE(o.isActiveAndEnabled());
  EXPECT_TRUE(log.contains("\"Outsider\"")) << ::testing::PrintToString(log.problems());
}

}  // namespace
