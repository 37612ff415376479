// SPDX-License-Identifier: MIT
// The frame: fixed steps under a time scale, phase order, scene loads.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/event_log.hpp"
#include "engine/core/time.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

using engine::Component;
using engine::GameObject;
using engine::SceneManager;
using engine::Time;
using engine::test::Probe;
using engine::test::TestWorld;

namespace {

// Drives a small engine world frame by frame and checks fixed steps, the order of updates, scene
// loads, object handles and events. Components and modules add to counters or to a shared list of
// names, so a test ticks the world and then compares the list with the order it expects. Scene
// tests request a load and tick once, because the load happens at the end of the frame. Event
// tests raise by hand and use a world where a handler's owner has to die.
TEST(EngineFixedStep, StepsPerFrameFollowTheTimeScale) {
  struct Case {
    float timeScale;
    double frame;
    int frames;
    int expectedSteps;
  };
  // The fixed step shrinks with the time scale, so the number of steps per real second
  // stays at 50 while the physics time per step shrinks.
  const Case cases[] = {
      {1.0f, 1.0 / 60, 60, 50}, {0.5f, 1.0 / 60, 60, 50}, {0.25f, 1.0 / 60, 120, 100},
      {1.0f, 1.0 / 30, 30, 50}, {0.0f, 1.0 / 60, 60, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timeScale);
    TestWorld world;
    Time::setTimeScale(c.timeScale);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f * c.timeScale);
    Probe& p = world.create("P")->addComponent<Probe>();
    world.tick(c.frames, c.frame);
    // Traced for scale 0.25: 120 frames of 1/60 s are 2 s of real time and 0.5 s of scaled time,
    // and 0.5 / 0.005 gives 100 steps. The margin of one allows for rounding in the summed frame
    // times.
    EXPECT_NEAR(p.fixedUpdates, c.expectedSteps, 1);
  }
}

TEST(EngineFixedStep, DeltaTimeIsTheFixedStepInsideFixedUpdate) {
  struct Recorder : Component {
    // Starts at -1, a value no delta time takes, so a phase that did not run shows up as a
    // failure.
    float fixedDt = -1, dt = -1;
    void fixedUpdate() override { fixedDt = Time::deltaTime(); }
    void update() override { dt = Time::deltaTime(); }
  };
  TestWorld world;
  Time::setTimeScale(0.5f);
  auto& r = world.create("R")->addComponent<Recorder>();
  // One frame is 0.0083 s of scaled time, short of the 0.01 s fixed step. Four add up to 0.033 s,
  // enough for a fixed update to run.
  world.tick(4);
  EXPECT_FLOAT_EQ(r.fixedDt, 0.01f);
  EXPECT_FLOAT_EQ(r.dt, static_cast<float>(0.5 / 60));
}

TEST(EngineFrame, MaximumDeltaTimeCapsScaledTimeButNotUnscaled) {
  TestWorld world;
  // A single frame of 2 s: scaled time is cut to a third of a second, while unscaled time reports
  // the full length.
  world.tick(1, 2.0);
  EXPECT_NEAR(Time::deltaTime(), 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 2.0, 1e-6);
}

TEST(EngineFrame, PhasesRunInOrder) {
  struct Order : Component {
    std::vector<std::string>* log = nullptr;
    void fixedUpdate() override { log->push_back("fixed"); }
    void update() override { log->push_back("update"); }
    void postAnimationUpdate() override { log->push_back("post-animation"); }
    void lateUpdate() override { log->push_back("late"); }
  };
  struct Module : engine::EngineModule {
    std::vector<std::string>* log;
    explicit Module(std::vector<std::string>* l) : log(l) {}
    void beginFrame() override { log->push_back("begin"); }
    void fixedStep(float) override { log->push_back("physics"); }
    void update(float, float) override { log->push_back("tweens"); }
    void lateUpdate() override { log->push_back("cameras"); }
    void render() override { log->push_back("render"); }
    void endFrame() override { log->push_back("end"); }
  };
  TestWorld world;
  std::vector<std::string> log;
  world.engine().addModule<Module>(&log);
  world.create("O")->addComponent<Order>().log = &log;
  // The frame is as long as one fixed step at time scale 1, so the fixed phase appears once in the
  // list.
  world.tick(1, 0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "fixed", "physics", "update", "tweens",
                                           "post-animation", "late", "cameras", "render", "end"}));
}

// Appends its name to a shared list on every update, and runs a test's action first.
struct Recorder : Component {
  explicit Recorder(int executionOrder = 0) : order(executionOrder) {}
  // Must be set before the first tick, because update() writes through it without a check;
  // UpdateOrderTest::make does this.
  std::vector<std::string>* log = nullptr;
  std::string name;
  std::function<void()> action;
  // Given through the constructor, so it is already in place whenever executionOrder() is first
  // asked.
  int order;
  void update() override {
    log->push_back(name);
    // Calling an empty std::function throws, and most recorders have no action. The name is logged
    // first, so it keeps its place in the list whatever the action switches on or off.
    if (action) action();
  }
  int executionOrder() const override { return order; }
};

struct UpdateOrderTest : ::testing::Test {
  // Declared before the world so that it is destroyed after it; the recorders in the world hold a
  // pointer to this list.
  std::vector<std::string> log;
  TestWorld world;
  Recorder& make(const std::string& name, int order = 0) {
    auto& r = world.create(name)->addComponent<Recorder>(order);
    r.log = &log;
    r.name = name;
    return r;
  }
  std::vector<std::string> frame() {
    // Cleared first, so the returned copy holds the names from this one frame.
    log.clear();
    world.tick();
    return log;
  }
};

TEST_F(UpdateOrderTest, ComponentSwitchedOffAndOnByAnEarlierOneKeepsEveryUpdate) {
  Recorder& toggler = make("toggler");
  Probe& toggled = world.create("T")->addComponent<Probe>();
  world.tick();
  int before = toggled.updates;
  // The toggler was created first and so runs first: in each frame the other component goes off
  // and on again just before its own turn, and must still get that turn.
  toggler.action = [&] {
    toggled.setEnabled(false);
    toggled.setEnabled(true);
  };
  world.tick(10);
  EXPECT_EQ(toggled.updates, before + 10);
}

TEST_F(UpdateOrderTest, OrderIsCreationOrderAndSurvivesReenabling) {
  Recorder& a = make("a");
  make("b");
  Recorder& c = make("c");
  EXPECT_EQ(frame(), (std::vector<std::string>{"a", "b", "c"}));
  a.setEnabled(false);
  a.setEnabled(true);
  c.gameObject().setActive(false);
  c.gameObject().setActive(true);
  EXPECT_EQ(frame(), (std::vector<std::string>{"a", "b", "c"}));
  // Switched back on from inside the frame, by a component that runs before it.
  a.action = [&] {
    c.setEnabled(false);
    c.setEnabled(true);
  };
  EXPECT_EQ(frame(), (std::vector<std::string>{"a", "b", "c"}));
  // A component that runs after one it switches off and on does not run it twice.
  a.action = nullptr;
  // By now a has already run in this frame. If enabling it again queued it afresh, the list would
  // end in a second "a".
  c.action = [&] {
    a.setEnabled(false);
    a.setEnabled(true);
  };
  EXPECT_EQ(frame(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(UpdateOrderTest, ExplicitOrderGoesBeforeCreationOrder) {
  make("a");
  make("late", 10);
  make("b");
  make("early", -5);
  // Lower orders run first: -5, then the two at 0, then 10. The tie between a and b falls back to
  // creation order, although "late" was made between them.
  EXPECT_EQ(frame(), (std::vector<std::string>{"early", "a", "b", "late"}));
}

TEST_F(UpdateOrderTest, ComponentEnabledAheadOfTheWalkRunsInThatFrame) {
  Recorder& a = make("a");
  Recorder& b = make("b");
  world.tick();
  b.setEnabled(false);
  // The walk has not reached b when this runs, so b joins the same frame instead of waiting for
  // the next.
  a.action = [&] { b.setEnabled(true); };
  EXPECT_EQ(frame(), (std::vector<std::string>{"a", "b"}));
  // Switched off by an earlier component: it does not run.
  a.action = [&] { b.setEnabled(false); };
  // b was still enabled when this frame began; a switched it off before its turn came.
  EXPECT_EQ(frame(), (std::vector<std::string>{"a"}));
}

struct SceneLoadTest : ::testing::Test {
  // Declared before the world: the engine's shutdown still writes to them.
  std::vector<std::string> calls;
  std::vector<int> built;
  TestWorld world;

  void SetUp() override {
    // The tests load by position in this list: 0 is Main, 1 is Level1, 2 is Level2 and 3 is
    // Broken.
    SceneManager::setBuildList({{"Main", ""}, {"Level1", ""}, {"Level2", ""}, {"Broken", ""}});
    SceneManager::setSceneBuilder([this](int index, const engine::SceneInfo& info,
                                         std::vector<std::unique_ptr<GameObject>>& roots,
                                         std::string& error) {
      // Recorded before the failure check, so a failed build counts as an attempt too.
      built.push_back(index);
      if (info.name == "Broken") {
        error = "Broken: cannot be built";
        return false;
      }
      // The root is built outside any scene and handed over through roots. A builder that fails
      // returns false with a message and adds no root.
      auto root = GameObject::createDetached(info.name + "Root");
      root->addComponent<Probe>(&calls, info.name);
      roots.push_back(std::move(root));
      return true;
    });
  }
};

TEST_F(SceneLoadTest, LoadReplacesSceneKeepsSurvivorsAndNotifies) {
  ASSERT_TRUE(SceneManager::loadSceneNow(0));
  GameObject* keeper = world.create("Keeper");
  engine::dontDestroyOnLoad(keeper);
  // A Ref reads as null once its object is destroyed, so this can be tested after the load, when a
  // raw pointer would dangle.
  engine::Ref<GameObject> mainRoot(SceneManager::activeScene().getRootGameObjects().front());

  std::vector<std::pair<std::string, int>> notified;
  auto conn = SceneManager::sceneLoaded().connect([&](engine::Scene& s, engine::LoadSceneMode) {
    notified.emplace_back(s.name(), s.buildIndex());
    // Sceneloaded comes after the new scene's awake, before its start.
    EXPECT_EQ(calls.back(), "Level1.onEnable");
  });
  // Drops Main's awake and onEnable from the first load. No frame has run since then, which is why
  // Main.start still comes first in the expected list.
  calls.clear();
  SceneManager::loadScene(1);
  EXPECT_TRUE(mainRoot) << "the load waits for the end of the frame";
  world.tick();
  EXPECT_FALSE(mainRoot);
  EXPECT_EQ(notified, (std::vector<std::pair<std::string, int>>{{"Level1", 1}}));
  EXPECT_EQ(SceneManager::activeScene().name(), "Level1");
  EXPECT_EQ(SceneManager::activeScene().buildIndex(), 1);
  // There is no Level1.start: the scene arrives at the end of this frame, and start is left for a
  // later one.
  EXPECT_EQ(calls, (std::vector<std::string>{"Main.start", "Main.onDisable", "Main.onDestroy",
                                             "Level1.awake", "Level1.onEnable"}));
  ASSERT_TRUE(keeper->isAlive());
  // Surviving the load means being moved out of the scene that was replaced, into the persistent
  // one.
  EXPECT_EQ(keeper->scene(), &SceneManager::persistentScene());
}

TEST_F(SceneLoadTest, BrokenSceneLeavesRunningSceneUntouchedAndReportsError) {
  ASSERT_TRUE(SceneManager::loadSceneNow(1));
  engine::Ref<GameObject> root(SceneManager::activeScene().getRootGameObjects().front());
  std::vector<std::string> errors;
  int id = engine::EventLog::addListener([&](const engine::EventLine& entry) { const engine::Json& j = entry.json();
    if (j["event"] == "error") errors.push_back(j["message"]);
  });
  engine::test::LogCapture log;
  SceneManager::loadScene(3);
  world.tick();
  // The listener captures the local errors list by reference, so it has to be removed before this
  // test returns.
  engine::EventLog::removeListener(id);
  EXPECT_TRUE(root);
  EXPECT_EQ(SceneManager::activeScene().name(), "Level1");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Broken: cannot be built");
  // The build list has four entries, so 17 is out of range; the call reports failure by returning
  // false.
  EXPECT_FALSE(SceneManager::loadSceneNow(17));
}

TEST_F(SceneLoadTest, LastRequestInAFrameWins) {
  SceneManager::loadScene(1);
  SceneManager::loadScene(2);
  world.tick();
  // The first request is replaced before anything is built for it, so the builder never sees index
  // 1.
  EXPECT_EQ(built, (std::vector<int>{2}));
  EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 4);
}

TEST(EngineRef, ReadsNullAfterDestroyForObjectsAndComponents) {
  TestWorld world;
  GameObject* o = world.create("O");
  // A child of o: destroying the parent alone must clear the handles to the child, its component
  // and its transform as well.
  GameObject* child = world.create("C", &o->transform());
  Probe& p = child->addComponent<Probe>();
  engine::Ref<GameObject> ro(o), rc(child);
  engine::Ref<Probe> rp(p);
  // A handle to a derived component converts to one of its base type and still follows the same
  // object.
  engine::Ref<Component> base = rp;
  engine::Ref<engine::Transform> rt(&child->transform());
  EXPECT_EQ(base.get(), &p);
  engine::destroy(o);
  world.tick();
  for (bool alive : {bool(ro), bool(rc), bool(rp), bool(base), bool(rt)}) EXPECT_FALSE(alive);
  EXPECT_TRUE(rp == nullptr);
  engine::Ref<Probe> empty;
  EXPECT_TRUE(empty == rp) << "two dead handles compare equal";
}

TEST(EngineEvent, SafeToAddAndRemoveWhileRaising) {
  engine::Event<int> e;
  std::vector<std::string> log;
  // Declared ahead of the first handler, which captures it by reference, and filled in once the
  // second handler has been added.
  engine::EventToken second;
  e.add([&](int v) {
    log.push_back("first " + std::to_string(v));
    e.remove(second);
    e.add([&](int w) { log.push_back("late " + std::to_string(w)); });
  });
  second = e.add([&](int) { log.push_back("second"); });
  e.raise(1);
  // The first handler removed the second before its turn, so it stays silent. The handler added
  // during the raise is not called until the next one.
  EXPECT_EQ(log, (std::vector<std::string>{"first 1"}));
  log.clear();
  // The first handler now removes a token that is already gone, which must do no harm, and adds
  // another late handler that this raise does not call. Hence a single "late 2".
  e.raise(2);
  EXPECT_EQ(log, (std::vector<std::string>{"first 2", "late 2"}));
  engine::Event<> none;
  none.raise();  // nothing subscribed: nothing happens
  EXPECT_FALSE(none.hasSubscribers());
}

// Counts the raises it hears, through a member function.
struct Listener : Component {
  int heard = 0;
  // Adds the raised value, so heard is a sum: two raises of 1 and one raise of 2 would read the
  // same.
  void hear(int v) { heard += v; }
};

TEST(EngineEvent, OwnerBoundSubscriptionsDropThemselvesWhenTheOwnerDies) {
  TestWorld world;
  engine::Event<int> e;
  Listener& member = world.create("Member")->addComponent<Listener>();
  Listener& viaLambda = world.create("Lambda")->addComponent<Listener>();
  Listener& victim = world.create("Victim")->addComponent<Listener>();
  e.add(member, &Listener::hear);
  e.add(viaLambda, [&viaLambda](int v) { viaLambda.hear(10 * v); });
  // The first handler of a raise destroys an owner whose handler comes later in it.
  e.add([&](int v) {
    // Acts on the value 2, so the first raise still reaches the victim and shows that its handler
    // was connected.
    if (v == 2) engine::destroyImmediate(&victim.gameObject());
  });
  e.add(victim, &Listener::hear);
  e.raise(1);
  EXPECT_EQ(member.heard, 1);
  EXPECT_EQ(viaLambda.heard, 10);
  EXPECT_EQ(victim.heard, 1);
  engine::destroyImmediate(&member.gameObject());
  engine::destroyImmediate(&viaLambda.gameObject());
  // Two owners are already dead and the third dies during this raise, before its handler's turn.
  // All three subscriptions must be gone afterwards.
  e.raise(2);  // calls into the dead owners would be use after free
  EXPECT_EQ(e.subscriberCount(), 1u) << "only the handler without an owner is left";
}

TEST(EngineEvent, AMovedFromEventIsEmptyAndUsable) {
  engine::Event<int> a;
  int sum = 0;
  a.add([&](int v) { sum += v; });
  engine::Event<int> b = std::move(a);
  // The handler now belongs to b, so this must reach nothing and leave sum at 0.
  a.raise(5);  // NOLINT(bugprone-use-after-move): the case under test
  EXPECT_FALSE(a.hasSubscribers());
  EXPECT_EQ(sum, 0);
  b.raise(1);
  EXPECT_EQ(sum, 1);
  a.add([&](int v) { sum += 100 * v; });
  a.raise(1);
  // 1 from b's raise plus 100 from a's new handler. If the two events still shared handlers, the
  // old one would add 1 more.
  EXPECT_EQ(sum, 101);
}

TEST(EngineEvent, ScopedConnectionDisconnectsAndOutlivesTheEvent) {
  int count = 0;
  // Lives outside the block below, so the event is destroyed while this connection still refers to
  // it.
  engine::ScopedConnection outer;
  {
    engine::Event<> e;
    {
      auto c = e.connect([&] { ++count; });
      e.raise();
    }
    // c left its scope and disconnected, so the count stays at 1.
    e.raise();
    EXPECT_EQ(count, 1);
    outer = e.connect([&] { ++count; });
    EXPECT_TRUE(outer.connected());
  }
  EXPECT_FALSE(outer.connected());
  outer.reset();  // the event is gone: must not crash
}

}  // namespace
