// SPDX-License-Identifier: MIT
// A designer may place the character turned any way at the start of a track: it must run
// forward along the track whichever way the track heads and however the character was turned.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/core/transform.hpp"
#include "game/path/spline_follower.hpp"
#include "game/player/player.hpp"
#include "tests/game/player/player_fixture.hpp"

namespace {

using engine::Vector3;

struct HeadingCase {
  const char* name;
  Vector3 along;  // the track's heading, a horizontal unit vector
  float yaw;      // the character's turn about the vertical as placed in the scene, degrees
};

// A straight track of 240 m from the origin along `along`, on ground wide enough for every
// heading, with the character at the track's start turned by `yaw`.
std::string headingScene(const HeadingCase& c) {
  const Vector3 end = c.along * 240.0f;
  return fmt::format(R"({{"objects": [
    {{"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
      {{"type": "BoxCollider", "fields": {{"size": [600, 1, 600]}}}}]}},
    {{"name": "Track", "id": 2, "components": [{{"type": "BezierPath", "fields": {{
      "_points": [[0, 0, 0], [{0}, 0, {1}], [{2}, 0, {3}], [{4}, 0, {5}]]}}}}]}},
    {{"prefab": "prefabs/player", "id": 3, "name": "Player", "rotation": [0, {6}, 0], "overrides": [
      {{"component": "SplineFollower", "fields": {{"_spline": {{"ref": 2}}}}}}]}},
    {{"name": "Finish", "id": 4, "components": [{{"type": "PlayerFinishZoneTarget"}},
      {{"type": "PathPlacement", "fields": {{"_path": {{"ref": 2}}, "_distance": 0, "_fromEnd": true}}}}]}}]}})",
                     end.x / 3, end.z / 3, end.x * 2 / 3, end.z * 2 / 3, end.x, end.z, c.yaw);
}

class TrackHeading : public testing::TestWithParam<HeadingCase> {};

TEST_P(TrackHeading, TheCharacterRunsForwardAlongTheTrackAndStaysOnIt) {
  const HeadingCase& c = GetParam();
  player_test::PlayerRun r(headingScene(c));
  ASSERT_TRUE(r.player);
  r.player->activate();
  r.world.run(4.0);
  const Vector3 at = r.player->transform().position();
  const float forward = glm::dot(at, c.along);
  const Vector3 across = at - c.along * forward;
  EXPECT_GT(forward, 15.0f) << "ran forward along the track, at " << at.x << ", " << at.z;
  EXPECT_LT(std::hypot(across.x, across.z), 0.5f) << "stayed on the centre line";
  EXPECT_EQ(r.player->CurrentMode(), game::Player::Mode::Running);
  EXPECT_GT(r.player->InputController()->splineFollower()->SplineTime(), 0.06f);
}

INSTANTIATE_TEST_SUITE_P(Headings, TrackHeading,
                         testing::Values(HeadingCase{"PlusZUnturned", {0, 0, 1}, 0.0f},
                                         HeadingCase{"MinusZUnturned", {0, 0, -1}, 0.0f},
                                         HeadingCase{"MinusZTurnedToMatch", {0, 0, -1}, 180.0f},
                                         HeadingCase{"PlusXUnturned", {1, 0, 0}, 0.0f},
                                         HeadingCase{"PlusXTurnedToMatch", {1, 0, 0}, 90.0f},
                                         HeadingCase{"MinusXTurnedToMatch", {-1, 0, 0}, -90.0f},
                                         HeadingCase{"PlusZTurnedAway", {0, 0, 1}, 180.0f}),
                         [](const testing::TestParamInfo<HeadingCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
