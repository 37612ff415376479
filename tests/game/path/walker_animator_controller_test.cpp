// SPDX-License-Identifier: MIT
#include "game/path/walker_animator_controller.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/anim/animator_controller.hpp"
#include "engine/data/resources.hpp"
#include "tests/game/path/walker_rig.hpp"

using engine::Vector3;
using game::WalkerAnimatorController;

namespace {

// The character's own animator controller, with the parameters the feed writes.
class PlayerAnimatorAssets {
 public:
  // The assets directory is process-wide, so the old value is saved in the initializer list before
  // the body replaces it, and the destructor puts it back. Without HR_ASSETS the relative path
  // "assets" counts from the working directory.
  PlayerAnimatorAssets() : _previous(engine::Resources::assetsDirectory()) {
    const char* env = std::getenv("HR_ASSETS");
    engine::Resources::setAssetsDirectory(env ? env : "assets");
  }
  ~PlayerAnimatorAssets() { engine::Resources::setAssetsDirectory(_previous); }

 private:
  std::filesystem::path _previous;
};

// Base and members are built before the constructor body runs, so the assets directory is already
// in place when the controller path is resolved. On the way out the assets member is destroyed
// first and the rig's world after it. The runner stays inactive until activate(), so the feed
// wakes with its walker set and an animator below it.
struct AnimatedWalker : hr_test::WalkerRig {
  PlayerAnimatorAssets assets;
  engine::Animator* animator = nullptr;
  WalkerAnimatorController* feed = nullptr;

  explicit AnimatedWalker(bool withGround = true) : WalkerRig(withGround) {
    engine::GameObject* model = world.create("Model", &runner->transform());
    animator = &model->addComponent<engine::Animator>();
    EXPECT_TRUE(animator->setControllerPath("animation/controllers/player.controller.json"));
    feed = &runner->addComponent<WalkerAnimatorController>();
    feed->setController(walker);
    activate();
  }
};

Vector3 flat(const Vector3& v) { return {v.x, 0.0f, v.z}; }

TEST(WalkerAnimatorController, FindsTheAnimatorBelowItAndHasTheDesignDefaults) {
  AnimatedWalker w;
  EXPECT_EQ(w.feed->Animator(), w.animator);
  EXPECT_FLOAT_EQ(w.feed->smoothingFactor(), 0.8f);
  EXPECT_EQ(w.feed->cachedMovementVelocity(), engine::Vec3::zero);
  for (const char* name : {"VerticalSpeed", "HorizontalSpeed", "IsGrounded"}) {
    EXPECT_TRUE(w.animator->hasParameter(name)) << name;
  }
}

// The hidden child is created before the model, so a search that ignored the active flag and took
// the first child's animator would pick the wrong one. Waking the runner leaves the child switched
// off by its own flag.
TEST(WalkerAnimatorController, AnAnimatorUnderAnInactiveChildIsNotTaken) {
  hr_test::WalkerRig rig;
  engine::GameObject* hidden = rig.world.create("Hidden", &rig.runner->transform());
  hidden->setActive(false);
  auto& hiddenAnimator = hidden->addComponent<engine::Animator>();
  engine::GameObject* model = rig.world.create("Model", &rig.runner->transform());
  auto& animator = model->addComponent<engine::Animator>();
  auto& feed = rig.runner->addComponent<WalkerAnimatorController>();
  rig.activate();
  EXPECT_NE(feed.Animator(), &hiddenAnimator);
  EXPECT_EQ(feed.Animator(), &animator);
}

// The rig's walker speed is 4. With the default factor of 0.8 a fifth of the gap to a steady
// velocity remains after each frame, so 60 frames leave nothing measurable of the lag.
TEST(WalkerAnimatorController, RunningOnTheGroundFeedsTheSmoothedSpeed) {
  AnimatedWalker w;
  w.input->vertical = 1.0f;
  w.world.tick(60);
  EXPECT_NEAR(w.animator->getFloat("HorizontalSpeed"), 4.0f, 0.05f);
  EXPECT_NEAR(w.animator->getFloat("VerticalSpeed"), 0.0f, 0.05f);
  EXPECT_TRUE(w.animator->getBool("IsGrounded"));
}

TEST(WalkerAnimatorController, FallingFeedsANegativeVerticalSpeedAndNotGrounded) {
  AnimatedWalker w(/*withGround=*/false);
  w.world.tick(30);
  const float vertical = w.animator->getFloat("VerticalSpeed");
  EXPECT_LT(vertical, -1.0f);
  // The vertical speed is passed on unsmoothed: it equals the walker's velocity of the same frame,
  // where a smoothed value would trail a falling body.
  EXPECT_NEAR(vertical, w.walker->velocity().y, 1e-4f);
  EXPECT_NEAR(w.animator->getFloat("HorizontalSpeed"), 0.0f, 1e-4f);
  EXPECT_FALSE(w.animator->getBool("IsGrounded"));
}

// Each frame the cached velocity moves from itself towards the horizontal velocity by the
// smoothing factor, clamped to 0..1.
TEST(WalkerAnimatorController, SmoothingInterpolatesByTheClampedFactor) {
  // The last two factors lie outside 0..1 and must act like 1 and 0.
  const float factors[] = {0.8f, 0.25f, 0.0f, 1.0f, 1.7f, -0.5f};
  for (float factor : factors) {
    AnimatedWalker w;
    w.feed->setSmoothingFactor(factor);
    w.input->horizontal = 0.6f;
    w.input->vertical = 0.8f;
    const float t = engine::clamp01(factor);
    for (int frame = 0; frame < 8; ++frame) {
      // The cached value has to be read before the tick overwrites it. With factor 0.25 and a
      // velocity held at 4, the speed goes from 0 to 1 and then to 1 + (4 - 1) * 0.25 = 1.75.
      const Vector3 before = w.feed->cachedMovementVelocity();
      w.world.tick();
      const Vector3 expected = before + (flat(w.walker->velocity()) - before) * t;
      EXPECT_NEAR(glm::length(w.feed->cachedMovementVelocity() - expected), 0.0f, 1e-4f)
          << "factor " << factor << " frame " << frame;
      EXPECT_NEAR(w.animator->getFloat("HorizontalSpeed"), glm::length(expected), 1e-4f);
    }
    if (t == 0.0f) {
      // With a clamped factor of 0 the cache stays at its zero start, so exact equality holds.
      EXPECT_EQ(w.animator->getFloat("HorizontalSpeed"), 0.0f);
    }
  }
}

TEST(WalkerAnimatorController, AWalkerSwitchedOffStopsTheFeed) {
  AnimatedWalker w;
  w.input->vertical = 1.0f;
  w.world.tick(30);
  const float speed = w.animator->getFloat("HorizontalSpeed");
  w.walker->setEnabled(false);
  // Flipped by hand: the walker still stands on the ground, so a feed that kept writing would set
  // it back to true.
  w.animator->setBool("IsGrounded", false);
  w.world.tick(30);
  EXPECT_EQ(w.animator->getFloat("HorizontalSpeed"), speed);
  EXPECT_FALSE(w.animator->getBool("IsGrounded"));
}

TEST(WalkerAnimatorController, ManualInitializationRedirectsTheFeed) {
  AnimatedWalker w;
  engine::GameObject* skin = w.world.create("Skin", &w.runner->transform());
  auto& skinAnimator = skin->addComponent<engine::Animator>();
  ASSERT_TRUE(skinAnimator.setControllerPath("animation/controllers/player.controller.json"));
  // Redirected before this test's first tick, so the old animator must still hold exactly 0 at the
  // end.
  w.feed->manualInitialization(&skinAnimator);
  EXPECT_EQ(w.feed->Animator(), &skinAnimator);
  w.input->vertical = 1.0f;
  w.world.tick(30);
  EXPECT_GT(skinAnimator.getFloat("HorizontalSpeed"), 3.0f);
  EXPECT_EQ(w.animator->getFloat("HorizontalSpeed"), 0.0f);
}

TEST(WalkerAnimatorController, SubscribesToLandAndJumpOnlyWhileEnabled) {
  AnimatedWalker w;
  EXPECT_TRUE(w.walker->OnLand.hasSubscribers());
  EXPECT_TRUE(w.walker->OnJump.hasSubscribers());
  w.feed->setEnabled(false);
  // hasSubscribers() does not tell who listens, so this needs the feed to be the sole subscriber
  // in the rig.
  EXPECT_FALSE(w.walker->OnLand.hasSubscribers());
  EXPECT_FALSE(w.walker->OnJump.hasSubscribers());
  w.feed->setEnabled(true);
  EXPECT_TRUE(w.walker->OnLand.hasSubscribers());
}

TEST(WalkerAnimatorController, WithoutWalkerOrAnimatorNothingHappens) {
  engine::test::TestWorld world;
  auto& feed = world.create("Lonely")->addComponent<WalkerAnimatorController>();
  world.tick(3);
  EXPECT_EQ(feed.Animator(), nullptr);
  EXPECT_EQ(feed.cachedMovementVelocity(), engine::Vec3::zero);
}

}  // namespace
