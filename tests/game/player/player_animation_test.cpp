// SPDX-License-Identifier: MIT
// What the character's mode does to its skin's animator: the parameters each switch sets,
// the hoop count, the hit-and-fall clips, the swing poses and the turn-around flourish.
#include "game/player/player_animation.hpp"

#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "tests/game/player/player_fixture.hpp"

namespace {

using Collision = game::PlayerCollisiongData;
using player_test::PlayerRun;
using player_test::trackScene;

// Frames until the animator is in a state whose name starts with `prefix`; the name, or
// empty when it never is.
std::string waitForState(PlayerRun& r, const std::string& prefix, int frames = 30) {
  for (int i = 0; i < frames; ++i) {
    r.world.tick();
    // The next state is checked too, so a clip counts as soon as the cross-fade into it begins.
    // rfind with position 0 can match at the start alone, which makes it a prefix test.
    for (const auto& info : {r.animator().currentStateInfo(), r.animator().nextStateInfo()}) {
      if (info.valid() && info.name.rfind(prefix, 0) == 0) return info.name;
    }
  }
  return {};
}

TEST(PlayerAnimation, HoopCountAndTallStackReachTheAnimatorEveryFrame) {
  PlayerRun r;
  // The character starts with one hoop, so 4 more make 5.
  r.addHoops(4);
  r.world.tick();
  EXPECT_EQ(r.animator().getInteger("HoopsCount"), 5);
  EXPECT_FALSE(r.animator().getBool("IsMaxHoopsCount"));
  r.addHoops(8);  // 13: one more than the waist takes
  r.world.tick();
  EXPECT_EQ(r.animator().getInteger("HoopsCount"), 13);
  EXPECT_TRUE(r.animator().getBool("IsMaxHoopsCount"));
}

TEST(PlayerAnimation, HitsAndFallsPlayTheClipOfTheirSideAndKind) {
  struct Case {
    const char* name;
    float playerX;
    engine::Vector3 point;  // relative to the player
    bool back, flat;
    Collision::AnimationType type;
    const char* state;
  };
  using T = Collision::AnimationType;
  // The side comes from the contact point relative to the player, not from world x: at x = 3 a
  // point 1 to the left lies at world x = 2 and still gives fall_RightToLeft. Back wins over flat
  // when both are set. A contact straight ahead has no side; a hit then plays hit_LeftToRight and
  // a fall plays fall_Back.
  const Case cases[] = {
      {"hit from the left", 0, {-1, 1, 1}, false, false, T::Hit, "hit_RightToLeft"},
      {"hit from the right", 0, {1, 1, 1}, false, false, T::Hit, "hit_LeftToRight"},
      {"hit straight ahead", 0, {0, 1, 1}, false, false, T::Hit, "hit_LeftToRight"},
      {"fall back and flat", 0, {-1, 1, 1}, true, true, T::Fall, "fall_Back"},
      {"fall flat", 0, {-1, 1, 1}, false, true, T::Fall, "fall_Flat"},
      {"fall from the left", 0, {-1, 1, 1}, false, false, T::Fall, "fall_RightToLeft"},
      {"fall from the right", 0, {1, 1, 1}, false, false, T::Fall, "fall_LeftToRight"},
      {"fall straight ahead", 0, {0, 1, 1}, false, false, T::Fall, "fall_Back"},
      {"fall at the right edge", 3, {-1, 1, 1}, false, false, T::Fall, "fall_RightToLeft"},
      {"fall at the left edge", -3, {1, 1, 1}, false, false, T::Fall, "fall_LeftToRight"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh run per row, so no clip of the row before can satisfy the wait.
    PlayerRun r;
    r.player->transform().setPosition({c.playerX, 0, 0});
    r.world.tick();
    const engine::Vector3 at = r.player->transform().position() + c.point;
    // The stored collision data is what obstacleCollision() works from, so it has to be set first.
    // The contact point is built from the position after the tick.
    r.player->setPreviousCollisionData({at, c.back, c.flat, c.type});
    r.player->AdditionalAnimatorController()->obstacleCollision();
    EXPECT_EQ(waitForState(r, c.type == T::Hit ? "hit_" : "fall_"), c.state);
  }
}

TEST(PlayerAnimation, NoPendingCollisionPlaysNoReaction) {
  PlayerRun r;
  // Called with no stored collision; the two waits below cover 20 frames in a row.
  r.player->AdditionalAnimatorController()->obstacleCollision();
  EXPECT_EQ(waitForState(r, "hit_", 10), "");
  EXPECT_EQ(waitForState(r, "fall_", 10), "");
}

TEST(PlayerAnimation, TheRotatingSwingPicksAPoseAndItsHangingPoint) {
  PlayerRun r;
  r.player->activate();
  r.world.tick(20);
  r.player->activateSwingingV2(true);
  const std::string pose = waitForState(r, "swingV2_");
  ASSERT_FALSE(pose.empty());
  // Which pose comes up is not fixed, so the test reads the number at the end of the state name,
  // such as swingV2_1, and looks up the offset that belongs to it. The range checks guard the
  // array index.
  const engine::Vector3 offsets[] = {{0, -2.05f, 0}, {0, -2.0f, 0.05f}, {0, -1.95f, 0}};
  const int i = pose.back() - '0';
  ASSERT_GE(i, 0);
  ASSERT_LT(i, 3);
  EXPECT_EQ(r.player->AdditionalAnimatorController()->SwingPoseOffset(), offsets[i]);
}

TEST(PlayerAnimation, TheChainSwingCrossFadesToOneOfItsNumberedClips) {
  PlayerRun r;
  r.player->activate();
  r.world.tick(20);
  r.player->activateSwingingV1(true);
  const std::string clip = waitForState(r, "swingV1_");
  EXPECT_TRUE(clip == "swingV1_0" || clip == "swingV1_1" || clip == "swingV1_2") << clip;
}

// Counts the frames that enter the turn-around state over `seconds`.
int turnArounds(PlayerRun& r, double seconds) {
  // Counts entries, not frames: a turn-around seen first as the next state and then as the current
  // one keeps the flag set and adds one. Ticks are 1/60 s, so 12 seconds are 720 frames.
  int entered = 0;
  bool inside = false;
  const int frames = static_cast<int>(seconds * 60);
  for (int i = 0; i < frames; ++i) {
    r.world.tick();
    const bool now = r.animator().currentStateInfo().isName("TurnAround") ||
                     r.animator().nextStateInfo().isName("TurnAround");
    if (now && !inside) ++entered;
    inside = now;
  }
  return entered;
}

TEST(PlayerAnimation, TurnAroundsPlayOnlyWhileRunningAndFarFromFever) {
  struct Case {
    int carried;
    bool activated;
    bool expectSome;
  };
  // Fever at 10: eight carried is too close, seven is not.
  const Case cases[] = {{7, true, true}, {8, true, false}, {7, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.carried) + (c.activated ? " running" : " waiting"));
    PlayerRun r(trackScene("", player_test::feverCount(10)));
    // One hoop is there from the start, hence carried - 1.
    r.addHoops(c.carried - 1);
    if (c.activated) r.player->activate();
    const int n = turnArounds(r, 12.0);
    if (c.expectSome) {
      // Twelve seconds hold three cool-downs of 4 s, which gives the upper limit of 3.
      EXPECT_GE(n, 1);
      EXPECT_LE(n, 3) << "at most one per cool-down (4 s) and wait";
    } else {
      EXPECT_EQ(n, 0);
    }
  }
}

TEST(PlayerAnimation, TheFinishStopsTurnAroundsForGood) {
  // Fever at 30 is far from the single hoop carried, and the run is activated, so the finish zone
  // is what is left to hold the turn-arounds back.
  PlayerRun r(trackScene("", player_test::feverCount(30)));
  r.player->activate();
  engine::GameObject* place = r.world.create("Place");
  r.player->enterFinishZone(&place->transform());
  EXPECT_EQ(turnArounds(r, 12.0), 0);
}

TEST(AnimatorSavedParameters, ApplyRestoresValuesAndLeavesTriggersAlone) {
  PlayerRun r;
  engine::Animator& a = r.animator();
  a.setBool("Balancing", true);
  a.setInteger("HoopsCount", 6);
  a.setFloat("VerticalSpeed", -2.5f);
  const game::AnimatorSavedParameters saved(a);
  EXPECT_EQ(saved.BoolParameters().count("HitAndFall"), 0u) << "triggers are not kept";
  a.setBool("Balancing", false);
  a.setInteger("HoopsCount", 0);
  a.setFloat("VerticalSpeed", 0);
  // Set between saving and applying: Apply() must neither clear nor overwrite it, since the
  // snapshot holds no triggers.
  a.setTrigger("TurnAround");
  saved.Apply(a);
  EXPECT_TRUE(a.getBool("Balancing"));
  EXPECT_EQ(a.getInteger("HoopsCount"), 6);
  EXPECT_FLOAT_EQ(a.getFloat("VerticalSpeed"), -2.5f);
  EXPECT_TRUE(a.getBool("TurnAround")) << "a trigger set after saving stays set";
}

}  // namespace
