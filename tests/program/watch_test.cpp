// SPDX-License-Identifier: MIT
// --watch under a virtual display: a designer's edit of the running level reloads it, and a
// broken edit is refused while the game goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"

namespace {

using nlohmann::json;

TEST(WatchTest, AnEditedLevelReloadsAndABrokenEditIsRefusedWhileTheGameGoesOn) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  namespace fs = std::filesystem;
  const std::string dir = program::makeTempDir();
  const std::string assets = dir + "/assets";
  fs::copy(std::string(HR_TEST_SOURCE_DIR) + "/assets", assets, fs::copy_options::recursive);
  const std::string level = assets + "/scenes/level_1.json";
  json scene;
  std::ifstream(level) >> scene;
  json& ground = scene["objects"][1];
  ASSERT_EQ(ground["name"], "Ground");
  ground["position"][0] = 410;  // the prop moved: the left side of the track loses its grass
  program::writeFile(dir + "/moved.json", scene.dump(1));
  ground["position"] = "left";  // fails the checks
  program::writeFile(dir + "/broken.json", scene.dump(1));

  // The program runs in the background while the shell edits its level, as a designer would.
  // The waits count the game's frames, not seconds, so that a slow machine only takes longer.
  // Each picture is taken some frames after its moment, when the screenshot written every 10
  // frames is surely of the level as it then runs.
  const std::string script =
      "DIR=" + dir + " LEVEL=" + level + " GAME=" + program::binary() + " ASSETS=" + assets + R"sh(
    LOG=$DIR/events.jsonl
    # A log not yet written counts as no lines and frame 0, never as a test passed.
    count() { n=$(cat $LOG 2>/dev/null | grep -c "$1"); echo ${n:-0}; }
    frame_now() { f=$(cat $LOG 2>/dev/null | grep -o '"frame":[0-9]*' | tail -1 | cut -d: -f2)
      echo ${f:-0}; }
    wait_for() { i=0; while [ $(count "$1") -lt ${2:-1} ]; do
      i=$((i+1)); [ $i -gt 1800 ] && return 1; sleep 0.05; done; }
    wait_frames() { target=$(( $(frame_now) + $1 )); i=0; while [ $(frame_now) -lt $target ]; do
      i=$((i+1)); [ $i -gt 1800 ] && return 1; sleep 0.05; done; }
    xvfb-run -a -s "-screen 0 1280x1024x24" sh -c 'echo $$ > "$0"; exec "$@"' $DIR/pid \
      $GAME --watch --fixed-step --quality low --state-every 10 --assets $ASSETS \
      --screenshot $DIR/live.png --screenshot-every 10 --data-dir $DIR/data --event-log $LOG &
    # Whatever ends the script, the game goes with it, so a failed wait fails the test
    # instead of leaving the game running and the test waiting on it.
    trap 'kill $(cat $DIR/pid) 2>/dev/null' EXIT
    LOADED='"event":"scene_loaded","index":1'
    wait_for "$LOADED" && wait_frames 40 || { echo "the level never loaded"; exit 9; }
    cp $DIR/live.png $DIR/before.png; cp $DIR/moved.json $LEVEL
    wait_for 'Reloading' || { echo "the edit was not reloaded"; exit 9; }
    wait_for "$LOADED" 2 && wait_frames 40 || { echo "the edit's level never loaded"; exit 9; }
    cp $DIR/live.png $DIR/after.png; cp $DIR/broken.json $LEVEL
    wait_for 'not reloaded' && wait_frames 40 || { echo "the broken edit was not refused"; exit 9; }
    cp $DIR/live.png $DIR/refused.png; kill $(cat $DIR/pid); wait
  )sh";
  auto r = program::runProgram("sh", {"-c", script});
  ASSERT_EQ(r.status, 0) << r.output;

  int levelLoads = 0;
  int64_t reloadFrame = -1, refusedFrame = -1, lastState = -1;
  for (const auto& e : program::readEventLog(dir + "/events.jsonl")) {
    if (e["event"] == "scene_loaded" && e["index"] == 1) ++levelLoads;
    if (e["event"] == "log" && e["message"].get<std::string>().find("Reloading") == 0) {
      reloadFrame = e["frame"];
      EXPECT_NE(e["message"].get<std::string>().find("scenes/level_1.json"), std::string::npos);
    }
    if (e["event"] == "error") {
      const std::string message = e["message"];
      EXPECT_NE(message.find("level_1.json"), std::string::npos) << message;
      EXPECT_NE(message.find("position"), std::string::npos) << message;
      refusedFrame = e["frame"];
    }
    if (e["event"] == "state") lastState = e["frame"];
  }
  EXPECT_EQ(levelLoads, 2) << "loaded once, reloaded once for the good edit only";
  EXPECT_GT(reloadFrame, 0);
  EXPECT_GT(refusedFrame, reloadFrame);
  EXPECT_GT(lastState, refusedFrame) << "the game went on after the refusal";

  // What a player sees: the grass left of the track is there before the edit, gone in the
  // frames after it, and stays gone under the refusal's message: the moved level runs on.
  const program::Picture before = program::readPicture(dir + "/before.png");
  const program::Picture after = program::readPicture(dir + "/after.png");
  const program::Picture refused = program::readPicture(dir + "/refused.png");
  ASSERT_FALSE(before.rgb.empty());
  ASSERT_FALSE(after.rgb.empty());
  ASSERT_FALSE(refused.rgb.empty());
  const auto share = [](const program::Picture& p, float x0, float y0, float x1, float y1,
                        auto&& test) {
    int hits = 0, all = 0;
    for (int y = int(y0 * p.height); y < int(y1 * p.height); ++y) {
      for (int x = int(x0 * p.width); x < int(x1 * p.width); ++x, ++all) {
        const unsigned char* c = p.at(x, y);
        hits += test(int(c[0]), int(c[1]), int(c[2])) ? 1 : 0;
      }
    }
    return all ? double(hits) / all : 0.0;
  };
  const auto grass = [](int red, int g, int b) { return g > red + 40 && g > b + 40; };
  const auto banner = [](int red, int g, int b) { return red > 100 && g < 60 && b < 70; };
  const auto leftOfTrack = [&](const program::Picture& p) {
    return share(p, 0.0f, 0.33f, 0.07f, 0.45f, grass);
  };
  const auto topStrip = [&](const program::Picture& p) {
    return share(p, 0.0f, 0.01f, 1.0f, 0.1f, banner);
  };
  EXPECT_GT(leftOfTrack(before), 0.8);
  EXPECT_LT(leftOfTrack(after), 0.1) << "the moved ground does not show";
  EXPECT_LT(leftOfTrack(refused), 0.1) << "the last good level is not the one running";
  EXPECT_LT(topStrip(after), 0.05);
  EXPECT_GT(topStrip(refused), 0.6) << "the refusal's message is not drawn over the game";
  program::removeTree(dir);
}

// The sound bank is no level's file: an edit of it is taken up at once, with no level reload,
// and heard from the next sound on. Renaming the pickup's sound shows it: the running game
// stops finding it. A broken edit after that is refused and the renamed bank stays in use.
TEST(WatchTest, AnEditedSoundBankIsTakenUpAtOnceAndABrokenOneIsRefused) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  namespace fs = std::filesystem;
  const std::string dir = program::makeTempDir();
  const std::string assets = dir + "/assets";
  fs::copy(std::string(HR_TEST_SOURCE_DIR) + "/assets", assets, fs::copy_options::recursive);
  const std::string bank = assets + "/audio/sounds.json";
  json sounds;
  std::ifstream(bank) >> sounds;
  ASSERT_TRUE(sounds["sounds"].contains("pickup"));
  sounds["sounds"]["pickup_soft"] = sounds["sounds"]["pickup"];
  sounds["sounds"]["pickup_soft"]["volume"] = 0.2;
  sounds["sounds"].erase("pickup");
  program::writeFile(dir + "/renamed.json", sounds.dump(1));
  program::writeFile(dir + "/broken.json", "{\"sounds\": {\"pickup\": 3}}");

  const std::string script =
      "DIR=" + dir + " BANK=" + bank + " GAME=" + program::binary() + " ASSETS=" + assets + R"sh(
    LOG=$DIR/events.jsonl
    count() { n=$(cat $LOG 2>/dev/null | grep -c "$1"); echo ${n:-0}; }
    wait_for() { i=0; while [ $(count "$1") -lt ${2:-1} ]; do
      i=$((i+1)); [ $i -gt 1800 ] && return 1; sleep 0.02; done; }
    xvfb-run -a -s "-screen 0 360x640x24" sh -c 'echo $$ > "$0"; exec "$@"' $DIR/pid \
      $GAME --watch --fixed-step --frame-rate 0 --quality low --level 1 --autoplay 1 \
      --state-every 10 --assets $ASSETS --data-dir $DIR/data --event-log $LOG &
    trap 'kill $(cat $DIR/pid) 2>/dev/null' EXIT
    wait_for '"name":"pickup"' || { echo "no pickup was heard"; exit 9; }
    cp $DIR/renamed.json $BANK
    wait_for 'Took up' || { echo "the edit was not taken up"; exit 9; }
    cp $DIR/broken.json $BANK
    wait_for 'not taken up' || { echo "the broken edit was not refused"; exit 9; }
    n=$(count '"event":"state"'); wait_for '"event":"state"' $((n + 5)) || exit 9
    kill $(cat $DIR/pid); wait
  )sh";
  auto r = program::runProgram("sh", {"-c", script});
  ASSERT_EQ(r.status, 0) << r.output;

  int levelLoads = 0, pickupsBefore = 0, pickupsAfter = 0;
  int64_t takenUp = -1, missing = -1, refused = -1, lastState = -1;
  for (const auto& e : program::readEventLog(dir + "/events.jsonl")) {
    if (e["event"] == "scene_loaded" && e["index"] == 1) ++levelLoads;
    if (e["event"] == "sound" && e["name"] == "pickup")
      ++(takenUp < 0 ? pickupsBefore : pickupsAfter);
    const std::string message = e.value("message", "");
    if (e["event"] == "log" && message.find("Took up assets/audio/sounds.json again") == 0) {
      takenUp = e["frame"];
    }
    if (message.find("No sound named \"pickup\"") != std::string::npos) missing = e["frame"];
    if (e["event"] == "error" && message.find("assets/audio/sounds.json changed and was not taken up") == 0 &&
        refused < 0) {
      EXPECT_NE(message.find("pickup"), std::string::npos) << "names what is wrong: " << message;
      refused = e["frame"];
    }
    if (e["event"] == "state") lastState = e["frame"];
  }
  EXPECT_EQ(levelLoads, 1) << "no level was reloaded for the bank";
  EXPECT_GT(pickupsBefore, 0);
  ASSERT_GT(takenUp, 0);
  EXPECT_EQ(pickupsAfter, 0) << "the renamed bank is the one playing";
  EXPECT_GT(missing, takenUp) << "the next pickup looked for its old sound";
  EXPECT_GT(refused, takenUp);
  EXPECT_GT(lastState, refused) << "the game went on after the refusal";
  program::removeTree(dir);
}

}  // namespace
