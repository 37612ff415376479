// SPDX-License-Identifier: MIT
// Value records as fields: a JSON object per record, members by name, references inside
// them resolved like any other, and clones that point at their own copies.
#include <gtest/gtest.h>

#include "engine/data/object_cloner.hpp"
#include "engine/data/scene_writer.hpp"
#include "tests/engine/data/data_test_fixture.hpp"

namespace engine::test {
namespace {

// Checks that a plain struct can be a component field, written as a JSON object with one key per
// member. Slot opts in through its flag and its visitor, and SlotHolder carries it once on its own
// and once in a vector, so both shapes pass through the loader, the writer and the cloner. The
// tests share kSlots, where a Slot's reference names an object that comes later in the text.
struct Slot {
  static constexpr bool kSerialisedRecord = true;
  int Capacity = 2;
  Ref<Listener> Target;
  Vector4 Tint{1, 1, 1, 1};
  template <class F>
  static void recordFields(F&& f) {
    f("Capacity", &Slot::Capacity);
    f("Target", &Slot::Target);
    // The hint marks this Vector4 as a colour; the hex forms in the colour test depend on it.
    f("Tint", &Slot::Tint, FieldHint::Color);
  }
};

class SlotHolder : public Component {
  HR_COMPONENT(SlotHolder)
 public:
  Slot _first;
  std::vector<Slot> _more;
};

void SlotHolder::reflect(TypeBuilder<SlotHolder>& t) {
  t.field("_first", &SlotHolder::_first).field("_more", &SlotHolder::_more);
}

struct RecordFieldTest : DataTest {
  void SetUp() override {
    DataTest::SetUp();
    // A scene that names an unregistered type is refused, so this has to happen before a test
    // builds kSlots.
    registerComponent<SlotHolder>();
  }
};

// Leaves members out on purpose: the first extra slot has no Capacity and must keep 2, while the
// second writes 0, which must not be mistaken for absent.
constexpr const char* kSlots = R"({"objects": [{"name": "Root", "components": [
    {"type": "SlotHolder", "fields": {"_first": {"Capacity": 5, "Target": {"ref": 2}},
                                      "_more": [{"Target": {"ref": 2}}, {"Capacity": 0}]}}],
  "children": [{"name": "Hand", "id": 2, "components": [{"type": "Listener"}]}]}]})";

TEST_F(RecordFieldTest, MembersLoadByNameAndOmittedOnesKeepTheirDefaults) {
  auto roots = mustBuild(kSlots);
  auto* holder = roots.at(0)->getComponent<SlotHolder>();
  ASSERT_TRUE(holder);
  auto* hand = roots[0]->transform().getChild(0)->gameObject().getComponent<Listener>();
  EXPECT_EQ(holder->_first.Capacity, 5);
  EXPECT_EQ(holder->_first.Target.get(), hand);
  ASSERT_EQ(holder->_more.size(), 2u);
  EXPECT_EQ(holder->_more[0].Capacity, 2);
  EXPECT_EQ(holder->_more[0].Target.get(), hand);
  EXPECT_EQ(holder->_more[1].Capacity, 0);
  EXPECT_FALSE(holder->_more[1].Target);
}

TEST_F(RecordFieldTest, AColourMemberTakesEveryColourForm) {
  struct Case {
    const char* text;
    Vector4 tint;
  };
  // Short hex doubles each digit, so "#f80" has green 0x88, which is 136 / 255. Forms without
  // alpha get 1.
  const Case cases[] = {
      {R"("#ff8000")", {1, 128 / 255.0f, 0, 1}},       {R"("#00ff0080")", {0, 1, 0, 128 / 255.0f}},
      {R"("#f80")", {1, 136 / 255.0f, 0, 1}},          {"[0.5, 0.25, 1]", {0.5f, 0.25f, 1, 1}},
      {"[0.5, 0.25, 1, 0.5]", {0.5f, 0.25f, 1, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto roots = mustBuild(std::string(R"({"objects": [{"name": "Root", "components": [
        {"type": "SlotHolder", "fields": {"_first": {"Tint": )") +
                           c.text + "}}}]}]}");
    const auto* holder = roots.at(0)->getComponent<SlotHolder>();
    ASSERT_TRUE(holder);
    // One step of an eight-bit channel is about 0.0039, so this tolerance still catches a value
    // that is off by one step.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(holder->_first.Tint[i], c.tint[i], 1e-3f) << i;
    // Written back as a colour, it reads the same.
    auto again = mustBuild(SceneWriter::write(constRoots(roots)).dump());
    // The [0.5, ...] cases matter here: rounding to eight bits on save would bring 0.5 back as
    // about 0.502.
    EXPECT_EQ(again.at(0)->getComponent<SlotHolder>()->_first.Tint, holder->_first.Tint);
  }
}

TEST_F(RecordFieldTest, SavedRecordsLoadBackTheSame) {
  auto roots = mustBuild(kSlots);
  Json saved = SceneWriter::write(constRoots(roots));
  auto again = mustBuild(saved.dump());
  auto* holder = again.at(0)->getComponent<SlotHolder>();
  // Taken from the reloaded tree, because the first tree is still alive and a reference into it
  // would also be non-null.
  auto* hand = again[0]->transform().getChild(0)->gameObject().getComponent<Listener>();
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->_first.Capacity, 5);
  EXPECT_EQ(holder->_first.Target.get(), hand);
  EXPECT_EQ(holder->_more.size(), 2u);
}

TEST_F(RecordFieldTest, AClonePointsAtItsOwnCopies) {
  auto roots = mustBuild(kSlots);
  std::string error;
  auto clone = ObjectCloner::clone(*roots.at(0), error);
  ASSERT_TRUE(clone) << error;
  auto* holder = clone->getComponent<SlotHolder>();
  auto* hand = clone->transform().getChild(0)->gameObject().getComponent<Listener>();
  ASSERT_TRUE(holder && hand);
  // The source tree still exists, so a pointer copied as it was would look valid; only comparing
  // it with the clone's own child tells them apart.
  EXPECT_EQ(holder->_first.Target.get(), hand);
  EXPECT_EQ(holder->_first.Capacity, 5);
}

TEST_F(RecordFieldTest, BadRecordsAreRefusedNamingTheMember) {
  const std::pair<const char*, const char*> cases[] = {
      {R"("_first": 3)", "expected an object"},
      {R"("_first": {"Capacity": 1, "Size": 2})", "unknown member \"Size\""},
      {R"("_first": {"Capacity": "big"})", "Capacity: "},
      {R"("_first": {"Target": {"ref": 99}})", "Target: "},
  };
  // Each case is spliced in as the whole content of "fields". The error must name both the field
  // and, where there is one, the member inside it; id 99 belongs to no object in the scene.
  for (const auto& [fields, wanted] : cases) {
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error = build(std::string(R"({"objects": [{"name": "Root", "components": [
        {"type": "SlotHolder", "fields": {)") +
                                  fields + "}}]}]}",
                              roots);
    EXPECT_NE(error.find(wanted), std::string::npos) << fields << "\n got: " << error;
    EXPECT_NE(error.find("_first"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace engine::test
