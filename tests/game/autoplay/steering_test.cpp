// SPDX-License-Identifier: MIT
// The drag the bot makes for a wanted sideways move: the steering's own gain, inverted.
#include "game/autoplay/steering.hpp"

#include <gtest/gtest.h>

namespace {

// Checks that the drag worked out for a wanted sideways change, put back through the steering,
// gives that change again, and that both directions stop at the largest drag. The round trip is
// made with a gain that grows, one that stays flat and one that shrinks, for small and large
// changes to either side.
TEST(Steering, TheDragForAChangeGivesThatChangeThroughTheGain) {
  struct Tuning {
    const char* name;
    game::PlayerKeyboardInput::Tuning tuning;
  };
  game::PlayerKeyboardInput::Tuning character;
  character.minInputStrength = 4.0f;
  character.maxInputStrength = 9.0f;
  character.maxMouseDeltaStrength = 0.05f;
  game::PlayerKeyboardInput::Tuning flat = character;
  // With both strengths equal the gain does not change with the drag, so an inversion that divides
  // by the gain's growth would divide by zero.
  flat.maxInputStrength = 4.0f;
  game::PlayerKeyboardInput::Tuning falling = character;
  falling.minInputStrength = 9.0f;
  falling.maxInputStrength = 4.0f;
  const Tuning tunings[] = {{"the character's", character},
                            {"a gain that does not grow", flat},
                            {"a gain that shrinks", falling}};
  for (const Tuning& t : tunings) {
    // The largest change, 0.2, is all that a gain of 4 gives at the full drag: 0.05 * 4. Anything
    // above it could not make the round trip.
    for (float change : {0.0005f, 0.01f, 0.1f, 0.2f, -0.01f, -0.15f}) {
      const float drag = game::steering::dragFor(change, t.tuning);
      EXPECT_NEAR(game::steering::offsetChangeFor(drag, t.tuning), change, 1e-4f)
          << t.name << ", change " << change;
      EXPECT_EQ(drag < 0.0f, change < 0.0f) << t.name << ": the drag goes the way asked";
    }
    EXPECT_FLOAT_EQ(game::steering::dragFor(0.0f, t.tuning), 0.0f) << t.name;
  }
}

TEST(Steering, MoreThanTheLargestDragGivesIsTheLargestDrag) {
  game::PlayerKeyboardInput::Tuning t;
  t.minInputStrength = 4.0f;
  t.maxInputStrength = 9.0f;
  t.maxMouseDeltaStrength = 0.05f;
  // 0.05 screen widths at a gain of 9: 0.45 metres a step at most.
  EXPECT_FLOAT_EQ(game::steering::offsetChangeFor(0.05f, t), 0.45f);
  // 3 metres is far beyond the 0.45 that can be reached, so the answer is the limit itself, with
  // the sign of the request.
  EXPECT_FLOAT_EQ(game::steering::dragFor(3.0f, t), 0.05f);
  EXPECT_FLOAT_EQ(game::steering::dragFor(-3.0f, t), -0.05f);
  EXPECT_FLOAT_EQ(game::steering::offsetChangeFor(0.5f, t), 0.45f) << "the steering clamps";
  t.maxMouseDeltaStrength = 0.0f;
  EXPECT_FLOAT_EQ(game::steering::dragFor(0.2f, t), 0.0f) << "no drag is taken in at all";
}

}  // namespace
