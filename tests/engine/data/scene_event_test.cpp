// SPDX-License-Identifier: MIT
// Scene events bound in files: the named operation is called with the fixed argument or
// the event's own, before the listeners added by code.
#include <gtest/gtest.h>

#include "tests/engine/data/data_test_fixture.hpp"

namespace engine::test {
namespace {

using SceneEventTest = DataTest;

// Tests events whose listeners are bound in scene files, using a small scene built around one
// event field of Owner. The listener text goes into a JSON array as it stands, so it may be empty,
// one object or several separated by commas. Owner has id 1 and Peer has id 2, and both carry a
// Listener that records each call as text, which the tests read after raising the event. Further
// tests cover destroyed targets, bindings refused at load and bindings made from code.
std::string sceneWithListener(const std::string& field, const std::string& listener) {
  return R"({"objects": [{"name": "Owner", "id": 1, "components": [
      {"type": "Listener"}, {"type": "Everything", "fields": {")" +
         field + R"(": [)" + listener + R"(]}}]},
      {"name": "Peer", "id": 2, "components": [{"type": "Listener"}]}]})";
}

TEST_F(SceneEventTest, FixedArgumentsOfEveryKindReachTheOperation) {
  // The argument is raw JSON text, which is why the string case carries its own quotes. A C++ null
  // leaves the key out altogether, while the text "null" passes a null reference.
  const struct {
    const char* operation;
    const char* argument;
    const char* call;
  } cases[] = {
      {"hit", nullptr, "hit"},
      {"takeBool", "true", "bool:true"},
      {"takeInt", "-3", "int:-3"},
      {"takeFloat", "0.5", "float:0.500000"},
      {"takeString", "\"go\"", "string:go"},
      {"takeObject", "{\"ref\": 2}", "object:Peer"},
      {"takeListener", "{\"ref\": 2}", "listener:Peer"},
      {"takeListener", "null", "listener:null"},
      {"takeMood", "\"Angry\"", "mood:3"},
      {"takeMood", "7", "mood:7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    // For takeInt this ends in "operation": "takeInt", "argument": -3}; for hit it closes straight
    // after the operation.
    std::string listener = std::string(R"({"target": {"ref": 1}, "component": "Listener", )") +
                           R"("operation": ")" + c.operation + "\"" +
                           (c.argument ? std::string(", \"argument\": ") + c.argument : "") + "}";
    auto roots = mustBuild(sceneWithListener("_onHit", listener));
    ASSERT_EQ(roots.size(), 2u);
    roots[0]->getComponent<Everything>()->_onHit.raise();
    EXPECT_EQ(roots[0]->getComponent<Listener>()->calls, std::vector<std::string>{c.call});
  }
}

TEST_F(SceneEventTest, TheEventsOwnArgumentIsPassedAndConverted) {
  auto roots = mustBuild(sceneWithListener(
      "_onCount",
      R"({"target": {"ref": 1}, "component": "Listener", "operation": "takeInt", "useEventArgument": true},
         {"target": {"ref": 2}, "component": "Listener", "operation": "takeFloat", "useEventArgument": true},
         {"target": {"ref": 2}, "component": "Listener", "operation": "hit"})"));
  Everything* e = roots[0]->getComponent<Everything>();
  std::vector<std::string> order;
  // When this runs it copies whatever Peer has recorded so far. Finding Peer's entries there
  // proves that the bound listeners ran before the one added by code.
  e->_onCount.add([&](int v) {
    order.push_back("code:" + std::to_string(v));
    order.insert(order.end(), roots[1]->getComponent<Listener>()->calls.begin(),
                 roots[1]->getComponent<Listener>()->calls.end());
  });
  e->_onCount.raise(4);
  EXPECT_EQ(roots[0]->getComponent<Listener>()->calls, std::vector<std::string>{"int:4"});
  // Bound listeners in the file's order, then the code listener.
  EXPECT_EQ(order, (std::vector<std::string>{"code:4", "float:4.000000", "hit"}));

  auto objects = mustBuild(sceneWithListener(
      "_onListener",
      R"({"target": {"ref": 2}, "component": "Listener", "operation": "takeObject", "useEventArgument": true})"));
  Listener* peer = objects[1]->getComponent<Listener>();
  // The event carries a Listener but the operation takes an object, so the component is turned
  // into the object it sits on, Owner.
  objects[0]->getComponent<Everything>()->_onListener.raise(objects[0]->getComponent<Listener>());
  EXPECT_EQ(peer->calls, std::vector<std::string>{"object:Owner"});
}

TEST_F(SceneEventTest, ADestroyedTargetIsSkipped) {
  auto roots = mustBuild(sceneWithListener(
      "_onHit", R"({"target": {"ref": 2}, "component": "Listener", "operation": "hit"},
                   {"target": {"ref": 1}, "component": "Listener", "operation": "hit"})"));
  // Ownership moves into the scene, since destroying Peer has to go through it; from here on roots
  // holds nothing to use.
  GameObject* owner = SceneManager::activeScene().adopt(std::move(roots[0]));
  GameObject* peer = SceneManager::activeScene().adopt(std::move(roots[1]));
  // Peer's binding is first in the list, so the check below also shows that skipping a dead target
  // does not stop the ones after it. The raw peer pointer must not be used after this.
  destroyImmediate(peer);
  owner->getComponent<Everything>()->_onHit.raise();
  EXPECT_EQ(owner->getComponent<Listener>()->calls, std::vector<std::string>{"hit"});
}

TEST_F(SceneEventTest, BindingsThatCannotWorkAreRefused) {
  // The "[0]" in each message is the listener's position in the event's list. The string case
  // marks the limit of conversion: an integer event may feed a float but not a string.
  const struct {
    const char* field;
    const char* listener;
    const char* fragment;
  } cases[] = {
      {"_onHit", R"({"target": {"ref": 1}, "component": "Listener", "operation": "takeInt"})",
       "field \"_onHit\": [0]: Listener.takeInt takes an integer: give an \"argument\""},
      {"_onHit",
       R"({"target": {"ref": 1}, "component": "Listener", "operation": "hit", "argument": 1})",
       "field \"_onHit\": [0]: Listener.hit takes no argument"},
      {"_onHit",
       R"({"target": {"ref": 1}, "component": "Listener", "operation": "takeInt", "useEventArgument": true})",
       "field \"_onHit\": [0]: the event has no argument to pass"},
      {"_onCount",
       R"({"target": {"ref": 1}, "component": "Listener", "operation": "takeString", "useEventArgument": true})",
       "field \"_onCount\": [0]: Listener.takeString takes a string, the event gives an integer"},
      {"_onHit",
       R"({"target": {"ref": 1}, "component": "Listener", "operation": "takeInt", "argument": "x"})",
       "field \"_onHit\": [0]: \"argument\": expected an integer, not a string"},
      {"_onHit", R"({"target": {"ref": 1}, "component": "Derived", "operation": "ping"})",
       "field \"_onHit\": [0]: object /Owner (id 1) has no Derived"},
      {"_onHit", R"({"target": {"ref": 1}, "operation": "hit"})",
       "field \"_onHit\": [0]: the listener has no \"component\""},
      {"_onHit", R"({"target": {"ref": 5}, "component": "Listener", "operation": "hit"})",
       "field \"_onHit\": [0]: no object with id 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listener);
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error = build(sceneWithListener(c.field, c.listener), roots);
    EXPECT_NE(error.find(std::string("test.json: /Owner: ") + c.fragment), std::string::npos)
        << error;
    // A refused file hands back no roots at all, not even Peer, which has nothing wrong with it.
    EXPECT_TRUE(roots.empty());
  }
}

TEST_F(SceneEventTest, CodeCanBindByOperationName) {
  // Empty listener text gives "_onHit": [], a valid event with nothing bound.
  auto roots = mustBuild(sceneWithListener("_onHit", ""));
  Everything* e = roots[0]->getComponent<Everything>();
  Listener* l = roots[0]->getComponent<Listener>();
  std::string error;
  EXPECT_TRUE(e->_onCount.bindEventArgument(*l, "takeInt", error)) << error;
  EXPECT_TRUE(e->_onCount.bind(*l, "takeString", OpValue(std::string("fixed")), error)) << error;
  // A failed bind adds nothing, as the later call list shows: only the two good bindings answer.
  EXPECT_FALSE(e->_onCount.bind(*l, "fly", error));
  EXPECT_EQ(error, "Listener has no operation \"fly\"");
  e->_onCount.raise(2);
  // Bindings run in the order they were made. The first takes the event's 2, and the second always
  // gets "fixed", whatever is raised.
  EXPECT_EQ(l->calls, (std::vector<std::string>{"int:2", "string:fixed"}));
}

}  // namespace
}  // namespace engine::test
