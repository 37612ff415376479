// SPDX-License-Identifier: MIT
// What the character's moments sound like: a chime per pickup that climbs with the stack,
// the thud of a hit, the sigh of a lost run, the whoosh into fever and the cheer at the
// finish, for the main player only, heard through a capturing output.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/scoped_current.hpp"
#include "game/flow/game_sounds.hpp"
#include "game/hoops/hoop.hpp"
#include "tests/engine/audio/capture_output.hpp"
#include "tests/game/player/player_fixture.hpp"

namespace {

using player_test::PlayerRun;
using player_test::trackScene;
namespace sounds = game::game_sounds;

constexpr int kRate = 8000;

// Every game sound as a short plain tone; the pickup climbs the shipped bank's kind of steps.
std::string testBank() {
  std::string text = R"({"sounds": {"pickup": {"pitchSteps": [0, 2, 4, 7, 9, 12],
      "layers": [{"frequency": 400, "attack": 0.005, "hold": 0.1, "release": 0.005}]})";
  for (std::string_view name : sounds::kAll) {
    if (name != sounds::Pickup) text += ", \"" + std::string(name) + R"(": {"layers": [{}]})";
  }
  return text + "}}";
}

struct Heard {
  std::vector<float> samples;
  engine::Audio audio{std::make_unique<engine::test::CaptureOutput>(samples, kRate)};
  engine::ScopedCurrent<engine::Audio> use{audio};
  Heard() {
    std::string error;
    auto bank = engine::SoundBank::parse(testBank(), "test bank", error);
    EXPECT_TRUE(bank && audio.load(*bank, error)) << error;
  }
};

std::vector<std::string> soundsOf(const PlayerRun& r) {
  std::vector<std::string> out;
  for (const auto& e : r.events) {
    if (e.value("event", "") == "sound") out.push_back(e.value("name", ""));
  }
  return out;
}

// The frequency of each separate tone heard, from its sign changes.
std::vector<double> tones(const std::vector<float>& s) {
  std::vector<double> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == 0.0f) ++i;
    const size_t from = i;
    size_t quiet = 0, crossings = 0, last = i;
    for (; i < s.size() && quiet < 40; ++i) {
      quiet = s[i] == 0.0f ? quiet + 1 : 0;
      if (i > from && (s[i - 1] < 0.0f) != (s[i] < 0.0f)) ++crossings;
      if (s[i] != 0.0f) last = i;
    }
    if (last > from + 100)
      out.push_back(crossings / 2.0 * kRate / static_cast<double>(last - from));
  }
  return out;
}

game::Hoop* looseHoop(PlayerRun& r) {
  r.addHoops(1);
  return r.hoops().takeLast();
}

TEST(PlayerSounds, EachPickupChimesAStepAboveTheLast) {
  Heard heard;
  PlayerRun r;
  r.player->activate();
  for (int i = 0; i < 4; ++i) {
    r.player->pickupHoop(looseHoop(r));
    heard.audio.advance(0.2);  // each chime rings out before the next
  }
  EXPECT_EQ(soundsOf(r), std::vector<std::string>(4, "pickup"));
  // One hoop was carried before the first: steps 1 to 4 of 0, 2, 4, 7, 9 semitones.
  const std::vector<double> heardTones = tones(heard.samples);
  ASSERT_EQ(heardTones.size(), 4u);
  const double steps[] = {2, 4, 7, 9};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(heardTones[i], 400.0 * std::exp2(steps[i] / 12.0), 12.0) << i;
  }
}

TEST(PlayerSounds, AHitThudsAndAHitWithNothingLeftLosesTheRun) {
  PlayerRun r;
  r.player->activate();
  r.addHoops(1);
  r.player->obstacleCollision({0, 1, 3}, false);
  EXPECT_EQ(soundsOf(r), (std::vector<std::string>{"hit"}));
  r.world.run(1.5);
  r.player->obstacleCollision({0, 1, 3}, false);
  EXPECT_EQ(soundsOf(r), (std::vector<std::string>{"hit", "hit", "fail"}));
}

TEST(PlayerSounds, FeverWhooshesInAndTheFinishCheers) {
  PlayerRun r(trackScene("", player_test::feverCount(3, 1.0f)));
  r.player->activate();
  r.addHoops(1);
  r.player->pickupHoop(looseHoop(r));  // the third: fever, and no chime for a hoop not kept
  EXPECT_TRUE(r.player->InFeverMode());
  engine::GameObject* place = r.world.create("Place");
  place->transform().setPosition({0, 0, 30});
  r.player->enterFinishZone(&place->transform());
  EXPECT_EQ(soundsOf(r), (std::vector<std::string>{"fever", "finish"}));
}

TEST(PlayerSounds, AFallIntoARestartZoneLosesTheRun) {
  PlayerRun r;
  r.player->activate();
  r.player->restartTriggerZone(true);
  EXPECT_EQ(soundsOf(r), (std::vector<std::string>{"fail"}));
}

TEST(PlayerSounds, OnlyTheMainPlayerMakesThem) {
  PlayerRun r(trackScene("", R"({"component": "Player", "fields": {"IsMainPlayer": false}})"));
  r.player->activate();
  r.player->pickupHoop(looseHoop(r));
  r.player->obstacleCollision({0, 1, 3}, false);
  r.player->restartTriggerZone(false);
  EXPECT_TRUE(soundsOf(r).empty());
}

}  // namespace
