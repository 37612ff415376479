// SPDX-License-Identifier: MIT
#include "game/utility/component_extensions.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/data/type_registry.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

using game::ComponentExtensions;

namespace {

// Small component types are registered with the type registry, and whole components are then
// copied through it. What gets copied depends on the registered field list and not on the C++
// members, so each test calls registerTypes() before it creates a component. Copying requires both
// sides to have exactly the same type; otherwise the result is null and the target stays as it
// was.
struct TunedBase : engine::Component {
  int baseValue = 1;
};
struct Tuned : TunedBase {
  float speed = 2.5f;
  std::vector<int> steps{1};
  engine::Ref<engine::Transform> target;
  // Left out of the registration on purpose: it keeps its 7 when a source holding 99 is copied.
  int notRegistered = 7;
};
struct Other : engine::Component {};

void registerTypes() {
  engine::registerComponent<TunedBase>("TunedBase", [](engine::TypeBuilder<TunedBase>& t) {
    t.field("baseValue", &TunedBase::baseValue);
  });
  engine::registerComponent<Tuned>("Tuned", [](engine::TypeBuilder<Tuned>& t) {
    // Linking the base is what brings baseValue into a copy of Tuned.
    t.base<TunedBase>()
        .field("speed", &Tuned::speed)
        .field("steps", &Tuned::steps)
        .field("target", &Tuned::target);
  });
  engine::registerComponent<Other>("Other", [](engine::TypeBuilder<Other>&) {});
}

TEST(ComponentExtensions, CopiesEveryRegisteredFieldIncludingTheBases) {
  registerTypes();
  engine::test::TestWorld world;
  auto* anchor = world.create("Anchor");
  auto& source = world.create("Source")->addComponent<Tuned>();
  source.baseValue = 5;
  source.speed = 9;
  source.steps = {3, 4};
  source.target = &anchor->transform();
  source.notRegistered = 99;
  auto& target = world.create("Target")->addComponent<Tuned>();
  // On success the target itself is returned, not a new component.
  EXPECT_EQ(ComponentExtensions::GetCopyOf(target, source), &target);
  EXPECT_EQ(target.baseValue, 5);
  EXPECT_EQ(target.speed, 9);
  EXPECT_EQ(target.steps, (std::vector<int>{3, 4}));
  EXPECT_EQ(target.target.get(), &anchor->transform()) << "references keep their target";
  EXPECT_EQ(target.notRegistered, 7) << "only what the type registers is copied";
}

TEST(ComponentExtensions, DifferentTypesAreRefusedWithTheMessage) {
  registerTypes();
  engine::test::TestWorld world;
  auto& tuned = world.create("Hoop")->addComponent<Tuned>();
  auto& other = world.create("Gate")->addComponent<Other>();
  auto& base = world.create("Base")->addComponent<TunedBase>();
  engine::test::LogCapture log;
  EXPECT_EQ(ComponentExtensions::GetCopyOf(tuned, other), nullptr);
  EXPECT_TRUE(
      log.contains("The type \"Tuned\" of \"Hoop (Tuned)\" does not match the type \"Other\" of "
                   "\"Gate (Other)\"!"))
      << (log.lines().empty() ? "" : log.lines().back().message);
  // A base and its derived type are not the same type either.
  tuned.baseValue = 3;
  base.baseValue = 8;
  // Passed as a plain Component, so the mismatch has to be found from the object's actual type and
  // not from the type the compiler sees.
  EXPECT_EQ(ComponentExtensions::GetCopyOf(static_cast<engine::Component&>(tuned), base), nullptr);
  // Both have a baseValue, yet the 8 is not taken over: a refusal copies nothing, not even shared
  // fields.
  EXPECT_EQ(tuned.baseValue, 3);
}

TEST(ComponentExtensions, AddComponentAddsACopyOfTheTemplate) {
  registerTypes();
  engine::test::TestWorld world;
  auto& source = world.create("Source")->addComponent<Tuned>();
  source.speed = 4;
  auto* obj = world.create("Copy");
  auto* added = ComponentExtensions::AddComponent(*obj, source);
  ASSERT_NE(added, nullptr);
  // The returned pointer is the component now on the object, not a detached copy.
  EXPECT_EQ(obj->getComponent<Tuned>(), added);
  EXPECT_EQ(obj->getComponent<Tuned>()->speed, 4);
}

}  // namespace
