// SPDX-License-Identifier: MIT
#include "game/utility/utility_methods.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "game/flow/manager.hpp"
#include "game/game_registration.hpp"
#include "tests/support/test_world.hpp"

using game::UtilityMethods;
using game::Utils;

namespace {

// Checks helpers that game code calls as static functions: a search by name, random picks, the
// deferred destroy, and lookups on an animator. Tests that need scene objects open a TestWorld
// first. Tests that count or compare random results seed the shared generator, then check rough
// frequencies or run two helpers from the same seed to show that they make the same draws.
TEST(UtilityMethods, FindDeepChildSearchesBreadthFirstFromTheRoot) {
  engine::test::TestWorld world;
  auto* root = world.create("Root");
  auto* a = world.create("A", &root->transform());
  auto* deepTarget = world.create("Target", &a->transform());
  auto* b = world.create("B", &root->transform());
  auto* shallowTarget = world.create("Target", &b->transform());
  (void)deepTarget;
  EXPECT_EQ(UtilityMethods::findDeepChild(&root->transform(), "Root"), &root->transform());
  // Both "Target"s are on the same level: the first in child order wins.
  EXPECT_EQ(UtilityMethods::findDeepChild(&root->transform(), "Target"), &deepTarget->transform());
  // Hangs under the second Target, so the search has to go down the later branches as well as the
  // first.
  auto* deeper = world.create("Only", &shallowTarget->transform());
  EXPECT_EQ(UtilityMethods::findDeepChild(&root->transform(), "Only"), &deeper->transform());
  EXPECT_EQ(UtilityMethods::findDeepChild(&root->transform(), "Missing"), nullptr);
  // A null start is allowed and gives the same answer as a name that is not there.
  EXPECT_EQ(UtilityMethods::findDeepChild(nullptr, "Root"), nullptr);
}

TEST(UtilityMethods, RandomEnumValueNeverPicksAnExcludedValue) {
  game::registerFlowTypes();
  engine::Random::initState(11);
  using S = game::Manager::Status;
  std::map<S, int> seen;
  for (int i = 0; i < 300; ++i) seen[UtilityMethods::randomEnumValue<S>({S::Initialization})]++;
  // Status has three values, so excluding one leaves two. An even split of 300 draws is about 150
  // each, and the limit of 100 leaves room for chance.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.count(S::Initialization), 0u);
  EXPECT_GT(seen[S::NotReady], 100);
  EXPECT_GT(seen[S::Ready], 100);
  // With two of the three excluded, the answer is certain whatever the generator gives.
  EXPECT_EQ(UtilityMethods::randomEnumValue<S>({S::NotReady, S::Ready}), S::Initialization);
}

TEST(UtilityMethods, RandomBoxPointStaysInTheUnscaledBoxAroundTheWorldCentre) {
  engine::test::TestWorld world;
  auto* obj = world.create("Box");
  obj->transform().setPosition({10, 0, 0});
  obj->transform().setRotation(engine::euler(0, 90, 0));
  obj->transform().setLocalScale({2, 2, 2});
  auto& box = obj->addComponent<engine::BoxCollider>();
  box.setCenter({0, 1, 0});
  box.setSize({2, 4, 6});
  // The centre is scaled with the object: (0, 2, 0) from its position.
  const engine::Vector3 centre{10, 2, 0};
  for (int i = 0; i < 200; ++i) {
    // Undoing the rotation brings the point back to the box's own axes; otherwise the 90 degree
    // yaw would swap the x and z limits. Those limits are half the plain size, 1, 2 and 3, because
    // the object's scale of 2 moves the centre but does not enlarge the box.
    engine::Vector3 local = glm::inverse(obj->transform().rotation()) *
                            (UtilityMethods::randomBoxColliderPoint(box) - centre);
    EXPECT_LE(std::abs(local.x), 1.0f + 1e-4f);
    EXPECT_LE(std::abs(local.y), 2.0f + 1e-4f);
    EXPECT_LE(std::abs(local.z), 3.0f + 1e-4f);
  }
}

TEST(UtilityMethods, RandomFlagAndRotationDrawFromTheSharedGenerator) {
  engine::Random::initState(4);
  int trues = 0;
  for (int i = 0; i < 400; ++i) trues += UtilityMethods::RandomFlag() ? 1 : 0;
  // A fair flag gives about 200 in 400 draws with a standard deviation of 10, so these limits are
  // five deviations away on either side.
  EXPECT_GT(trues, 150);
  EXPECT_LT(trues, 250);
  engine::Random::initState(9);
  engine::Quaternion a = UtilityMethods::RandomRotation();
  engine::Random::initState(9);
  engine::Quaternion b = Utils::randomRotation({1, 1, 1});
  // A quaternion and its negative are the same rotation, hence the absolute value of the dot
  // product.
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << "the same draws, x then y then z";
}

TEST(UtilityMethods, DestroyWaitsForTheEndOfTheFrameWhileTheEngineRuns) {
  engine::test::TestWorld world;
  auto* obj = world.create("Doomed");
  engine::Ref<engine::GameObject> ref(obj);
  UtilityMethods::destroy(obj);
  EXPECT_TRUE(ref) << "still there until the frame ends";
  // obj dangles after this tick; ref notices the destruction and can still be asked.
  world.tick();
  EXPECT_FALSE(ref);
}

TEST(AnimationClipLength, FindsTheFirstClipOfThatExactName) {
  engine::test::TestWorld world;
  auto& animator = world.create("Body")->addComponent<engine::Animator>();
  ASSERT_TRUE(animator.setControllerPath("animation/controllers/player.controller.json"));
  auto clips = animator.clips();
  ASSERT_FALSE(clips.empty());
  for (const auto& clip : clips) {
    auto length = Utils::animationClipLength(animator, clip.name);
    ASSERT_TRUE(length) << clip.name;
    // A name given twice answers with its first clip.
    auto first = std::find_if(clips.begin(), clips.end(),
                              [&](const auto& c) { return c.name == clip.name; });
    EXPECT_FLOAT_EQ(*length, first->length);
  }
  EXPECT_FALSE(Utils::animationClipLength(animator, "no such clip"));
  std::string upper = clips.front().name;
  // toupper is undefined for negative values other than EOF, and a plain char may hold them, hence
  // the cast to unsigned char.
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // A name without lower-case letters comes out unchanged and would be found, so the check makes
  // sense only when the case really differs.
  if (upper != clips.front().name) {
    EXPECT_FALSE(Utils::animationClipLength(animator, upper)) << "names match exactly";
  }
  EXPECT_TRUE(UtilityMethods::hasAnimatorParameter(animator, "HoopsCount"));
  EXPECT_FALSE(UtilityMethods::hasAnimatorParameter(animator, "hoopscount"));
}

}  // namespace
