// SPDX-License-Identifier: MIT
#include "game/player/player_fit_fat_helper.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/body_morph.hpp"
#include "engine/anim/fabrik_solver.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/transform.hpp"
#include "engine/storage/memory_key_value_store.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/player/player_ik_controller.hpp"
#include "game/player/skin_body.hpp"
#include "tests/game/player/player_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using Type = game::FitFatData::FitFatStateType;
using HitFall = game::PlayerCollisiongData::AnimationType;
using game::PlayerFitFatHelper;

// A band's type is its index cast to the enum, so a list should not be longer than the enum. The
// bands carry no Model; bandFor() is tested on the counts alone.
std::vector<game::FitFatData> bands(std::vector<int> counts) {
  std::vector<game::FitFatData> out;
  for (size_t i = 0; i < counts.size(); ++i) {
    game::FitFatData band;
    band.Count = counts[i];
    band.FitFatType = static_cast<Type>(i);
    out.push_back(band);
  }
  return out;
}

// The result is an index, not a type. With counts 0, 5, 10 and 9 hoops the first two counts are
// reached and the third is not, so the answer is band 1 even when coming from band 2. The current
// band matters just when no count is reached: 1 hoop against 2, 5, 10 gives back whatever was
// passed in.
TEST(PlayerFitFatHelper, BandIsTheLastWhoseCountTheHoopsReach) {
  struct Case {
    std::vector<int> counts;
    int hoops;
    int current;
    int band;
  };
  const Case cases[] = {
      {{0, 5, 10}, 0, 0, 0},
      {{0, 5, 10}, 4, 0, 0},
      {{0, 5, 10}, 5, 0, 1},
      {{0, 5, 10}, 9, 2, 1},
      {{0, 5, 10}, 10, 0, 2},
      {{0, 5, 10}, 40, 1, 2},
      {{0, 5, 10}, -1, 0, 0},  // fewer than any band needs (a negative count) keeps the band
      // A list whose first band needs hoops: below it the current band stays, whichever it is.
      {{2, 5, 10}, 1, 1, 1},
      {{2, 5, 10}, 1, 0, 0},
      {{2, 5, 10}, 2, 2, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlayerFitFatHelper::bandFor(bands(c.counts), c.hoops, c.current), c.band)
        << c.hoops << " hoops from band " << c.current;
  }
}

// The reaction is replayed on one body of a shrinking chain. A hit from fit replays on the step to
// thick, so the following step from thick to fat, whose previous change began at fit, must not; a
// thick body that had grown from fat has no such earlier replay and does it on the step to fat. A
// fall replays on the step into fat in both histories listed. The growing step in the table and
// the Default kind replay nothing.
TEST(PlayerFitFatHelper, OnlyTheFirstBodyDownAfterAHitOrFallReplaysTheReaction) {
  struct Case {
    HitFall hitFall;
    Type from, to, previousFrom;
    bool replay;
  };
  const Case cases[] = {
      {HitFall::Fall, Type::Thick, Type::Fat, Type::Fat, true},
      {HitFall::Fall, Type::Thick, Type::Fat, Type::Fit, true},
      {HitFall::Fall, Type::Fit, Type::Thick, Type::Thick, false},
      {HitFall::Hit, Type::Fit, Type::Thick, Type::Thick, true},
      {HitFall::Hit, Type::Thick, Type::Fat, Type::Fat, true},
      // Fit to fat in two steps: the thick body has already replayed it.
      {HitFall::Hit, Type::Thick, Type::Fat, Type::Fit, false},
      {HitFall::Hit, Type::Fat, Type::Thick, Type::Fat, false},
      {HitFall::Default, Type::Fit, Type::Thick, Type::Thick, false},
      {HitFall::Default, Type::Thick, Type::Fat, Type::Fat, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlayerFitFatHelper::replaysHitAndFall(c.hitFall, c.from, c.to, c.previousFrom),
              c.replay)
        << static_cast<int>(c.hitFall) << ": " << game::FitFatData::typeName(c.from) << " -> "
        << game::FitFatData::typeName(c.to) << " after one from "
        << game::FitFatData::typeName(c.previousFrom);
  }
}

// The character template wearing the game's fit-and-fat body (bands 0, 5 and 10).
std::string fitFatScene(const std::string& extraOverrides = "") {
  // This text is spliced into JSON that trackScene() opens and closes: it ends the override list
  // itself and leaves the children list open. The comma is added together with the extra
  // overrides, since JSON allows no empty element.
  return player_test::trackScene(
      "", R"({"component": "Player", "fields": {"_takeStoreModel": false}})" +
              (extraOverrides.empty() ? "" : ", " + extraOverrides) +
              R"(], "children": [{"prefab": "prefabs/fit_fat", "id": 20})");
}

// A player run whose scene includes the fit_fat prefab. The helper and the converter are looked up
// once the base has built the scene and stay null if it holds none. The checks read two sources:
// the live queue and bodies, and the recorded body_change events, which keep the order of the
// conversions after the queue has emptied.
struct FitFatRun : player_test::PlayerRun {
  PlayerFitFatHelper* helper = nullptr;
  engine::MeshMorphConverter* converter = nullptr;

  explicit FitFatRun(const std::string& overrides = "") : PlayerRun(fitFatScene(overrides)) {
    helper = engine::findObjectOfType<PlayerFitFatHelper>();
    converter = engine::findObjectOfType<engine::MeshMorphConverter>();
  }
  // Looks the body up by type rather than by list position; null when no band has that type.
  engine::GameObject* body(Type type) const {
    for (const auto& band : helper->Bands()) {
      if (band.FitFatType == type) return PlayerFitFatHelper::modelObjectOf(band.Model.get());
    }
    return nullptr;
  }
  game::PlayerModel* worn() const { return player->PlayerModel(); }
  // Waits out the running conversion and every one queued behind it.
  void settle() {
    // Both conditions are needed: while a change waits for its start the converter is idle but the
    // queue is not empty. The limit of 600 frames, 10 seconds, lets a stuck change fail the checks
    // that follow instead of hanging the test.
    for (int i = 0; i < 600 && (converter->InProgress() || !helper->ConvertDataQueue().empty());
         ++i)
      world.tick();
  }
  std::vector<engine::Json> bodyChanges(const std::string& stage) const {
    std::vector<engine::Json> out;
    for (const auto& e : events) {
      // value() falls back to an empty string, so events without these keys are passed over.
      if (e.value("event", "") == "body_change" && e.value("stage", "") == stage) out.push_back(e);
    }
    return out;
  }
  std::vector<std::string> conversions() const {
    std::vector<std::string> out;
    for (const auto& e : bodyChanges("start"))
      out.push_back(e.value("from", "") + ">" + e.value("to", ""));
    return out;
  }
  void hit() {
    player->obstacleCollision(player->transform().position() + engine::Vector3(0.3f, 1, 0.5f),
                              false);
  }
};

TEST(PlayerFitFatHelper, StartsFatWithTheOtherBodiesHiddenUnderTheModelHolder) {
  FitFatRun run;
  ASSERT_TRUE(run.helper && run.converter);
  ASSERT_EQ(run.helper->Bands().size(), 3u);
  engine::GameObject* fat = run.body(Type::Fat);
  ASSERT_TRUE(fat && run.body(Type::Thick) && run.body(Type::Fit));
  EXPECT_EQ(&run.worn()->gameObject(), fat);
  EXPECT_TRUE(fat->activeInHierarchy());
  EXPECT_FALSE(run.body(Type::Thick)->activeInHierarchy());
  EXPECT_FALSE(run.body(Type::Fit)->activeInHierarchy());
  const engine::Transform* holder = run.player->AnimationController()->ModelHolder();
  for (Type t : {Type::Fat, Type::Thick, Type::Fit})
    EXPECT_TRUE(run.body(t)->transform().isChildOf(*holder));
  EXPECT_EQ(run.helper->CurrentBand()->FitFatType, Type::Fat);
  // Each body is the chosen skin (0 in an empty store) in its own shape.
  EXPECT_GT(fat->transform().find("Hips/Spine_01/Belly")->localScale().x,
            run.body(Type::Fit)->transform().find("Hips/Spine_01/Belly")->localScale().x * 1.5f);
  EXPECT_EQ(run.hoops().HoopsCount(), 1);
}

TEST(PlayerFitFatHelper, GrowingConvertsOncePerBandOneAtATime) {
  FitFatRun run;
  run.player->activate();
  run.addHoops(3);  // 4 hoops
  run.world.tick();
  EXPECT_TRUE(run.helper->ConvertDataQueue().empty());
  EXPECT_FALSE(run.converter->InProgress());
  run.addHoops(1);  // 5: thick
  // addHoops() queues the change at once, before a tick; the entry leaves the queue when the
  // converter starts on it.
  ASSERT_EQ(run.helper->ConvertDataQueue().size(), 1u);
  EXPECT_EQ(run.helper->ConvertDataQueue().front().ToType, Type::Thick);
  run.world.run(0.1);  // the first try comes a tenth of a second after the start
  EXPECT_TRUE(run.converter->InProgress());
  EXPECT_TRUE(run.helper->ConvertDataQueue().empty());
  // Crossing into fit while the change to thick runs: it waits its turn.
  run.addHoops(5);
  // FromType is thick although that body is still on its way: a new step continues from the last
  // band queued, not from the body worn at the moment.
  ASSERT_EQ(run.helper->ConvertDataQueue().size(), 1u);
  EXPECT_EQ(run.helper->ConvertDataQueue().front().FromType, Type::Thick);
  EXPECT_EQ(run.helper->ConvertDataQueue().front().ToType, Type::Fit);
  run.world.run(0.3);
  EXPECT_EQ(run.conversions(), std::vector<std::string>{"Fat>Thick"});
  run.settle();
  EXPECT_EQ(run.conversions(), (std::vector<std::string>{"Fat>Thick", "Thick>Fit"}));
  EXPECT_EQ(&run.worn()->gameObject(), run.body(Type::Fit));
  EXPECT_TRUE(run.body(Type::Fit)->activeInHierarchy());
  EXPECT_FALSE(run.body(Type::Fat)->activeInHierarchy());
  EXPECT_FALSE(run.body(Type::Thick)->activeInHierarchy());
  // The hoops ride the new body's bones.
  run.world.tick(3);
  EXPECT_EQ(run.hoops().HoopsCount(), 10);
  EXPECT_EQ(run.bodyChanges("finish").size(), 2u);
  // More hoops past the last band change nothing.
  run.addHoops(4);
  run.world.run(1.0);
  EXPECT_EQ(run.conversions().size(), 2u);
}

TEST(PlayerFitFatHelper, TheDisplayShowsTheBandAndFillsUpToTheLastBandsCount) {
  FitFatRun run;
  run.player->activate();
  const engine::Transform& rig = run.helper->transform();
  auto* bar = rig.find("Display/BarBack/Bar")->gameObject().getComponent<engine::Image>();
  auto* label = rig.find("Display/Label")->gameObject().getComponent<engine::Text>();
  ASSERT_TRUE(bar && label);
  struct Step {
    int add;
    float fill;
    const char* text;
  };
  // The additions pile up on the one hoop of the start, giving 1, 4, 5, 10 and 14 hoops. The fill
  // is hoops divided by the last band's count of 10, so 4 hoops give 0.4, and 14 stop at 1.
  const Step steps[] = {
      {0, 0.1f, "FAT"}, {3, 0.4f, "FAT"}, {1, 0.5f, "THICK"}, {5, 1.0f, "FIT"}, {4, 1.0f, "FIT"}};
  for (const Step& s : steps) {
    run.addHoops(s.add);
    run.world.tick();
    SCOPED_TRACE(run.hoops().HoopsCount());
    EXPECT_NEAR(bar->fillAmount(), s.fill, 1e-4f);
    EXPECT_EQ(label->text(), s.text);
    EXPECT_EQ(label->color(), run.helper->CurrentBand()->Color);
    EXPECT_EQ(bar->color(), run.helper->CurrentBand()->Color);
  }
  // Shown only in plain running: fever hides it.
  engine::GameObject& display = label->transform().parent()->gameObject();
  EXPECT_TRUE(display.activeSelf());
  run.player->activateFeverMode(true);
  run.world.tick();
  EXPECT_FALSE(display.activeSelf());
}

TEST(PlayerFitFatHelper, TheLabelPulsesOncePerBandChangeFromScaleOne) {
  FitFatRun run;
  run.player->activate();
  auto* label =
      run.helper->transform().find("Display/Label")->gameObject().getComponent<engine::Text>();
  ASSERT_TRUE(label);
  engine::Transform* vfx = run.helper->transform().find("VFX");
  ASSERT_TRUE(vfx);
  EXPECT_EQ(vfx->childCount(), 0u);
  // Five hoops enter thick. The effect must be there before the next tick, so nothing runs between
  // this call and the count below.
  run.addHoops(4);
  // The band's effect bursts at the character as it enters the band.
  EXPECT_EQ(vfx->childCount(), 1u);
  run.world.run(0.25);
  const float peak = label->transform().localScale().x;
  EXPECT_GT(peak, 2.0f);
  run.world.run(0.3);
  EXPECT_NEAR(label->transform().localScale().x, 1.0f, 1e-3f);
  // A change midway through a pulse starts the next one from scale 1.
  run.addHoops(5);
  run.world.run(0.1);
  // A tenth of a second into the new pulse the scale has begun to rise but stays below 1.6, well
  // under what the first pulse showed at a quarter second, as it would from a start at 1.
  const float early = label->transform().localScale().x;
  EXPECT_GT(early, 1.0f);
  EXPECT_LT(early, 1.6f);
}

TEST(PlayerFitFatHelper, AHitFromFitConvertsBackTwiceAndReplaysTheReactionOnThick) {
  FitFatRun run;
  run.player->activate();
  // One addition that crosses both 5 and 10 makes two conversions, so the events at index 0 and 1
  // further down belong to the growth and those of the hit begin at 2.
  run.addHoops(11);  // 12
  run.settle();
  ASSERT_EQ(&run.worn()->gameObject(), run.body(Type::Fit));
  run.hit();
  EXPECT_EQ(run.hoops().HoopsCount(), 0);
  // Losing 12 hoops at once crosses two bands, and the change is queued as two single steps rather
  // than one from fit to fat.
  ASSERT_EQ(run.helper->ConvertDataQueue().size(), 2u);
  EXPECT_EQ(run.helper->ConvertDataQueue()[0].ToType, Type::Thick);
  EXPECT_EQ(run.helper->ConvertDataQueue()[1].ToType, Type::Fat);
  run.world.tick();
  // The trigger waits on the hidden thick body for it to appear.
  EXPECT_TRUE(run.body(Type::Thick)->getComponent<engine::Animator>()->getBool("HitAndFall"));
  run.settle();
  const auto starts = run.bodyChanges("start");
  ASSERT_EQ(starts.size(), 4u);
  EXPECT_EQ(starts[2].value("to", ""), "Thick");
  EXPECT_EQ(starts[2].value("hitFallType", ""), "Hit");
  // The fallback given to value() is the opposite of what is expected, here and for the last step,
  // so an event without the key fails the check.
  EXPECT_TRUE(starts[2].value("replay", false));
  EXPECT_EQ(starts[3].value("to", ""), "Fat");
  EXPECT_FALSE(starts[3].value("replay", true));
  EXPECT_FALSE(run.body(Type::Fat)->getComponent<engine::Animator>()->getBool("HitAndFall"));
  EXPECT_EQ(&run.worn()->gameObject(), run.body(Type::Fat));
  EXPECT_EQ(run.player->CurrentMode(), game::Player::Mode::Running);
}

TEST(PlayerFitFatHelper, AHitFromThickAfterGrowingReplaysTheReactionOnFat) {
  FitFatRun run;
  run.player->activate();
  // Seven hoops bring one change, fat to thick. The hit then makes thick to fat the first
  // shrinking step, so the fat body is the one to replay the reaction.
  run.addHoops(6);  // 7
  run.settle();
  run.hit();
  ASSERT_EQ(run.helper->ConvertDataQueue().size(), 1u);
  EXPECT_EQ(run.helper->ConvertDataQueue().front().ToType, Type::Fat);
  run.world.run(0.1);
  ASSERT_TRUE(run.converter->InProgress());
  EXPECT_TRUE(run.body(Type::Fat)->getComponent<engine::Animator>()->getBool("HitAndFall"));
  // The fat body takes the hit's clip when it appears.
  run.settle();
  run.world.tick(2);
  // rfind at position 0 tests for a prefix, since the clip's full name depends on the side of the
  // contact.
  EXPECT_EQ(run.worn()->Animator()->currentStateInfo().name.rfind("hit", 0), 0u)
      << run.worn()->Animator()->currentStateInfo().name;
  EXPECT_EQ(run.conversions(), (std::vector<std::string>{"Fat>Thick", "Thick>Fat"}));
}

TEST(PlayerFitFatHelper, TheNewBodyKeepsTheAnimatorParametersAndState) {
  FitFatRun run;
  run.player->activate();
  run.player->activateBalance(true);
  run.world.run(0.5);
  // The two bodies have separate animators, so the values have to be carried over. The old body is
  // hidden, not destroyed, and this reference stays valid after the change.
  engine::Animator& before = *run.worn()->Animator();
  ASSERT_TRUE(before.getBool("InputActivated"));
  ASSERT_TRUE(before.getBool("Balancing"));
  const std::string state = before.currentStateInfo().name;
  run.addHoops(4);
  run.settle();
  engine::Animator& after = *run.worn()->Animator();
  ASSERT_NE(&after, &before);
  EXPECT_TRUE(after.getBool("InputActivated"));
  EXPECT_TRUE(after.getBool("Balancing"));
  EXPECT_EQ(after.currentStateInfo().name, state);
  const auto finish = run.bodyChanges("finish");
  ASSERT_EQ(finish.size(), 1u);
  EXPECT_EQ(finish[0].value("state", ""), state);
  EXPECT_TRUE(finish[0]["parameters"].value("Balancing", false));
  // The steering and the turn-arounds follow the body that is worn.
  EXPECT_EQ(run.player->AdditionalAnimatorController()->Animator(), &after);
  EXPECT_TRUE(run.player->AdditionalAnimatorController()->InputActive());
}

TEST(PlayerFitFatHelper, HoopsShedByFeverOrAFallQueueNothing) {
  FitFatRun run(player_test::feverCount(9));
  run.player->activate();
  run.addHoops(6);  // 7: thick
  run.settle();
  ASSERT_EQ(run.helper->CurrentBand()->FitFatType, Type::Thick);
  run.player->activateFeverMode(true);  // sheds the stack while in action
  EXPECT_EQ(run.hoops().HoopsCount(), 0);
  // Going from 7 hoops to 0 would otherwise lead back to fat. The band is expected to stay thick
  // and no change to be queued, neither at once nor within the next second.
  EXPECT_TRUE(run.helper->ConvertDataQueue().empty());
  EXPECT_EQ(run.helper->CurrentBand()->FitFatType, Type::Thick);
  run.world.run(1.0);
  EXPECT_EQ(run.conversions().size(), 1u);
}

TEST(PlayerFitFatHelper, ABodyArrivingAfterAFallKeepsTheInputOff) {
  FitFatRun run;
  run.player->activate();
  run.addHoops(6);  // 7: thick
  run.settle();
  run.hit();  // queues thick -> fat
  run.hit();  // no hoop left: the character falls while the change runs
  ASSERT_EQ(run.player->CurrentMode(), game::Player::Mode::Fallen);
  // The change to fat ends after the fall. Carrying the old body's animator parameters over must
  // not switch the input back on, so both the controller's flag and the new animator's parameter
  // are checked.
  run.settle();
  EXPECT_EQ(&run.worn()->gameObject(), run.body(Type::Fat));
  EXPECT_FALSE(run.player->AdditionalAnimatorController()->InputActive());
  EXPECT_FALSE(run.worn()->Animator()->getBool("InputActivated"));
}

TEST(PlayerFitFatHelper, TheArmReachesWithTheBodyItWears) {
  FitFatRun run;
  run.player->activate();
  auto* ik = engine::findObjectOfType<game::PlayerIKController>();
  ASSERT_TRUE(ik);
  run.world.tick();
  // The solver pointer is kept for the check after the change; the old body stays in the scene, so
  // it can still be read, and its solver has to be switched off.
  engine::FabrikSolver* fatArm = ik->Solver();
  ASSERT_TRUE(fatArm);
  EXPECT_TRUE(fatArm->transform().isChildOf(run.body(Type::Fat)->transform()));
  EXPECT_EQ(fatArm->gameObject().name(), "Hand.R");
  EXPECT_TRUE(fatArm->enabled());
  run.addHoops(4);
  run.settle();
  run.world.tick();
  engine::FabrikSolver* thickArm = ik->Solver();
  ASSERT_TRUE(thickArm);
  EXPECT_TRUE(thickArm->transform().isChildOf(run.body(Type::Thick)->transform()));
  EXPECT_TRUE(thickArm->enabled());
  EXPECT_FALSE(fatArm->enabled());
  // The hand gets to the marker of a five-hoop stack.
  run.world.run(1.0);
  EXPECT_LT(
      glm::distance(thickArm->transform().position(), ik->TargetIKPoint()->transform().position()),
      0.05f);
}

TEST(PlayerFitFatHelper, AHelperWithoutBandsOrBodiesSaysWhatIsMissingAndLeavesTheRunAlone) {
  struct Case {
    const char* fields;
    const char* message;
  };
  // The fields are pasted into the helper's JSON. The first row has no band at all; the second has
  // two, neither with a Model, and the report names band 0.
  const Case cases[] = {
      {R"("_fitFatDataList": [])", "no bands in _fitFatDataList"},
      {R"("_fitFatDataList": [{"Count": 0}, {"Count": 5, "FitFatType": "Thick"}])",
       "band 0 has no Model"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Must exist before the run: the messages are logged while the scene is built and are checked
    // right after that.
    engine::test::LogCapture log;
    player_test::PlayerRun run(player_test::trackScene(
        "", std::string(R"({"component": "Player", "fields": {"_takeStoreModel": false}}],
        "children": [{"name": "FitFat", "components": [{"type": "MeshMorphConverter", "id": 21},
          {"type": "PlayerFitFatHelper", "fields": {"_modelConverter": {"ref": 21}, )") +
                c.fields + "}}]}"));
    EXPECT_TRUE(log.contains(c.message));
    run.player->activate();
    run.addHoops(6);
    run.world.run(1.0);
    EXPECT_EQ(run.hoops().HoopsCount(), 7);
    EXPECT_EQ(run.player->CurrentMode(), game::Player::Mode::Running);
  }
}

// [SECTION] SkinBody

TEST(SkinBody, WearsTheChosenSkinReshapedAndChangesSkinOnRequest) {
  // The store must be current, with the skin chosen, before the run is built, since the bodies
  // take their skin from it while they are set up. The inner block destroys the run before the
  // store is detached and goes out of scope.
  engine::MemoryKeyValueStore store;
  engine::KeyValueStore::setCurrent(&store);
  store.setInt("ModelSkinSelected", 3);
  {
    FitFatRun run;
    game::SkinBody* fat = run.helper->Bands()[0].Model->getComponent<game::SkinBody>();
    game::SkinBody* thick = run.helper->Bands()[1].Model->getComponent<game::SkinBody>();
    ASSERT_TRUE(fat && thick);
    EXPECT_EQ(fat->SkinIndex(), 3);
    EXPECT_EQ(fat->Model()->name(), "model_3");
    // model_3's belly is 0.27 wide; the fat shape doubles it.
    EXPECT_NEAR(fat->Model()->transform().find("Hips/Spine_01/Belly")->localScale().x, 0.54f,
                1e-4f);
    // The shop's choice: every body puts on the new skin, the shown one stays shown.
    run.player->changePlayerModel(1);
    run.world.tick();
    EXPECT_EQ(fat->SkinIndex(), 1);
    EXPECT_EQ(thick->SkinIndex(), 1);
    EXPECT_EQ(fat->Model()->name(), "model_1");
    EXPECT_TRUE(fat->Model()->activeSelf());
    EXPECT_FALSE(thick->Model()->activeSelf());
    EXPECT_EQ(run.player->PlayerModel(), fat->PlayerModel());
    EXPECT_EQ(run.hoops().HoopsCount(), 1);
  }
  engine::KeyValueStore::setCurrent(nullptr);
}

TEST(BodyShape, MalformedShapesAreRefusedNamingThePlace) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The texts are valid JSON and fail on structure alone. A message starts with the document name
  // and, where the fault sits inside a part, names that part or the key at fault.
  const Case cases[] = {
      {R"([1, 2])", "expected an object"},
      {R"({"name": "Fat"})", "\"parts\": expected an object"},
      {R"({"name": 3, "parts": {}})", "\"name\": expected a string"},
      {R"({"parts": {}, "colour": 1})", "unknown key \"colour\""},
      {R"({"parts": {"Belly": {"scale": [1, 2]}}})", "parts[\"Belly\"].scale: expected [x, y, z]"},
      {R"({"parts": {"Belly": {"scale": [1, "2", 3]}}})", "parts[\"Belly\"].scale"},
      {R"({"parts": {"Belly": {"size": [1, 2, 3]}}})", "unknown key \"size\""},
      {R"({"parts": {"Belly": 2}})", "parts[\"Belly\"]: expected an object"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(game::BodyShape::fromDocument(engine::Json::parse(c.text), "fat.json", error))
        << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(error.rfind("fat.json", 0), 0u) << error;
  }
}

TEST(BodyShape, ScalesPlacesAndOffsetsEveryPartOfAName) {
  std::string error;
  auto shape = game::BodyShape::fromDocument(engine::Json::parse(R"({"name": "Wide", "parts": {
        "Arm": {"position": [2, 1, 1], "offset": [0, 0.5, 0]}, "Mesh": {"scale": [3, 1, 2]}}})"),
                                             "wide.json", error);
  ASSERT_TRUE(shape) << error;
  engine::test::TestWorld world;
  auto* root = engine::GameObject::create("Body");
  engine::Transform* arms[2];
  for (int i = 0; i < 2; ++i) {
    arms[i] = &engine::GameObject::create("Arm", &root->transform())->transform();
    arms[i]->setLocalPosition({i ? 0.2f : -0.2f, 1, 0});
    auto& mesh = engine::GameObject::create("Mesh", arms[i])->transform();
    mesh.setLocalScale({0.1f, 0.3f, 0.1f});
  }
  shape->apply(root->transform());
  EXPECT_EQ(arms[0]->localPosition(), engine::Vector3(-0.4f, 1.5f, 0));
  EXPECT_EQ(arms[1]->localPosition(), engine::Vector3(0.4f, 1.5f, 0));
  for (auto* arm : arms) {
    const engine::Vector3 s = arm->getChild(0)->localScale();
    EXPECT_NEAR(s.x, 0.3f, 1e-6f);
    EXPECT_NEAR(s.y, 0.3f, 1e-6f);
    EXPECT_NEAR(s.z, 0.2f, 1e-6f);
  }
}

}  // namespace
