// SPDX-License-Identifier: MIT
// A recorded session (--record) replayed from its file alone: the same event log, headless
// and in a window, and a recording that cannot be trusted is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"

namespace {

using nlohmann::json;

// Starts on the main menu, steers, restarts with R and drags: every kind of input.
constexpr const char* kScript = R"({"events": [
  {"after": "MainMenu", "frame": 1, "tap": [0.5, 0.4]},
  {"after": "MainMenu", "frame": 30, "down": [0.5, 0.3]},
  {"after": "MainMenu", "frame": 31, "move": [0.56, 0.3]},
  {"after": "MainMenu", "frame": 80, "up": [0.56, 0.3]},
  {"after": "MainMenu", "frame": 110, "key": "R"},
  {"after": "MainMenu", "frame": 150, "drag": {"from": [0.5, 0.3], "to": [0.3, 0.3], "frames": 20}}
]})";

// Gives each test its own scratch folder, removed in TearDown even when an ASSERT has ended the
// test early. The tests that compare runs record into rec.json, play it back with another data
// folder (data2, data3) so that saved progress of the first run cannot reach the second, and then
// compare the two event logs.
struct ReplayTest : ::testing::Test {
  std::string dir = program::makeTempDir();
  void TearDown() override { program::removeTree(dir); }
  std::string path(const std::string& name) const { return dir + "/" + name; }

  // The log without "t", the one field that differs between two runs of the same input.
  std::vector<json> logWithoutTime(const std::string& file) {
    auto lines = program::readEventLog(file);
    for (auto& l : lines) l.erase("t");
    return lines;
  }
  json readJson(const std::string& file) {
    // With exceptions switched off, a missing or malformed file gives a discarded value instead of
    // a throw, which a caller can tell by is_object().
    std::ifstream in(file);
    return json::parse(in, nullptr, false);
  }
  // A copy of the recording with one change, for the refusals.
  std::string edited(const std::string& name, const std::function<void(json&)>& change) {
    // Reads rec.json afresh each time, so a test must have recorded before it calls this, and one
    // edit does not carry over into the next.
    json rec = readJson(path("rec.json"));
    change(rec);
    program::writeFile(path(name), rec.dump());
    return path(name);
  }
  // The value the recording gives --attract-after, or "none".
  std::string attractAfter(const std::string& recording) {
    const json options = readJson(recording)["recording"]["options"];
    // The options are one flat list of flag, value, flag, value. Testing i + 1 < size also covers
    // an empty list, where size - 1 would wrap round to a huge unsigned number.
    for (size_t i = 0; i + 1 < options.size(); ++i) {
      if (options[i] == "--attract-after") return options[i + 1];
    }
    return "none";
  }
  // A failed ASSERT in here ends only this helper; the calling test is marked as failed but runs
  // on.
  void expectSameRun(const std::string& a, const std::string& b) {
    auto first = logWithoutTime(a), second = logWithoutTime(b);
    // Two runs that both stopped early could have equal logs, so a minimum length is required
    // first.
    ASSERT_GT(first.size(), 20u);
    // The loop below indexes both logs with the same i, so their lengths must agree before it
    // starts.
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "line " << i;
  }
};

TEST_F(ReplayTest, AHeadlessRecordingReplaysToTheSameEventLogFromItsFileAlone) {
  program::writeFile(path("in.json"), kScript);
  program::writeFile(path("sdk.json"), R"({"interstitialReadyAfter": 0.5, "advertDuration": 1})");
  auto r = program::run({"--headless", "--frames", "330", "--seed", "7", "--level", "2",
                         "--state-every", "30", "--sdk-config", path("sdk.json"), "--data-dir",
                         path("data1"), "--input-script", path("in.json"), "--record",
                         path("rec.json"), "--event-log", path("a.jsonl")});
  ASSERT_EQ(r.status, 0) << r.output;
  json rec = readJson(path("rec.json"));
  ASSERT_TRUE(rec.is_object());
  EXPECT_EQ(rec["recording"]["frames"], 330);
  // An exact match, order included: the file paths given to the run and --headless must not turn
  // up here, and the frame count and advert settings have fields of their own. Six plain strings
  // in braces make a JSON array.
  EXPECT_EQ(rec["recording"]["options"],
            json({"--seed", "7", "--level", "2", "--state-every", "30"}));
  EXPECT_EQ(rec["recording"]["sdkConfig"]["advertDuration"], 1);

  auto first = logWithoutTime(path("a.jsonl"));
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0]["event"], "build") << "the first line names the build";
  EXPECT_EQ(first[0]["build"], rec["recording"]["build"]);

  // Another machine: no script, no advert settings file, fresh saved data, no run options.
  std::filesystem::remove(path("in.json"));
  // With this file gone, the replay can take the advert timings only from the copy inside the
  // recording.
  std::filesystem::remove(path("sdk.json"));
  r = program::run({"--headless", "--data-dir", path("data2"), "--input-script", path("rec.json"),
                    "--event-log", path("b.jsonl")});
  ASSERT_EQ(r.status, 0) << r.output;
  expectSameRun(path("a.jsonl"), path("b.jsonl"));
  auto states = 0;
  // 330 frames with a state line every 30 make 330 / 30 = 11. The count is taken from the first
  // run's log; the comparison above ties the replay to it.
  for (const auto& l : first) states += l["event"] == "state";
  EXPECT_EQ(states, 11) << "the replay ran the recorded 330 frames with the recorded options";
}

TEST_F(ReplayTest, AWindowedRecordingWithFixedStepsReplaysToTheSameEventLog) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  program::writeFile(path("in.json"), kScript);
  // Kept as one string because -s takes a single argument, which xvfb-run hands on to the X
  // server; the quoting in runCommand stops the shell from splitting it.
  const std::string screen = "-screen 0 1280x1024x24";
  // Here xvfb-run is the program and the game is one of its arguments, so options before binary()
  // are for xvfb-run and those after it for the game.
  auto r = program::runProgram("xvfb-run", {"-a",
                                            "-s",
                                            screen,
                                            program::binary(),
                                            "--fixed-step",
                                            "--frames",
                                            "260",
                                            "--seed",
                                            "3",
                                            "--state-every",
                                            "20",
                                            "--quality",
                                            "low",
                                            "--frame-rate",
                                            "0",
                                            "--data-dir",
                                            path("data1"),
                                            "--input-script",
                                            path("in.json"),
                                            "--record",
                                            path("rec.json"),
                                            "--event-log",
                                            path("a.jsonl")});
  ASSERT_EQ(r.status, 0) << r.output;
  auto first = logWithoutTime(path("a.jsonl"));
  bool windowed = false;
  for (const auto& l : first) {
    // The event kind is tested first because only then is "message" read. Without this check, two
    // runs that never opened a window could have equal logs and pass.
    windowed |= l["event"] == "log" &&
                l["message"].get<std::string>().find("(window,") != std::string::npos;
  }
  EXPECT_TRUE(windowed) << "the recorded run drew in a window";
  // Neither --fixed-step nor the frame count, seed, state interval or quality is repeated: the
  // recording has to supply them for the logs to match.
  r = program::runProgram("xvfb-run", {"-a", "-s", screen, program::binary(), "--frame-rate", "0",
                                       "--data-dir", path("data2"), "--input-script",
                                       path("rec.json"), "--event-log", path("b.jsonl")});
  ASSERT_EQ(r.status, 0) << r.output;
  expectSameRun(path("a.jsonl"), path("b.jsonl"));
}

// A window left alone on level 1's main menu for a second plays its demo: the bot starts the
// run; at frame 400 a person taps, which hands the game back and loads the level again.
TEST_F(ReplayTest, AWindowedRecordingThroughADemoReplaysItsStartAndTheReloadAfterThePress) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  // This entry has no "after", so its frame counts from the start of the program and can be
  // compared directly with the frames in the log.
  program::writeFile(path("in.json"), R"({"events": [{"frame": 400, "tap": [0.5, 0.5]}]})");
  const std::string screen = "-screen 0 360x640x24";
  auto windowed = [&](std::vector<std::string> args) {
    // The shared game options stand after binary(), and the caller's arguments are appended behind
    // them, so both reach the game and not xvfb-run.
    std::vector<std::string> all{"-a", "-s", screen, program::binary(), "--frame-rate", "0"};
    all.insert(all.end(), args.begin(), args.end());
    return program::runProgram("xvfb-run", all);
  };
  auto r =
      windowed({"--fixed-step", "--frames", "560", "--quality", "low", "--level", "1",
                "--attract-after", "1", "--data-dir", path("data1"), "--input-script",
                path("in.json"), "--record", path("rec.json"), "--event-log", path("a.jsonl")});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(attractAfter(path("rec.json")), "1");
  int levelLoads = 0, reloadFrame = -1, demoStart = -1;
  for (const json& l : logWithoutTime(path("a.jsonl"))) {
    // The counter rises only for loads of index 1, as && skips it for other events. The second
    // such load sets reloadFrame; a third would leave that frame alone but fail the check for
    // exactly two.
    if (l["event"] == "scene_loaded" && l["index"] == 1 && ++levelLoads == 2) {
      reloadFrame = l["frame"];
    }
    // Only the first switch to Running counts; a later one, after the level is loaded again, must
    // not replace it.
    if (demoStart < 0 && l["event"] == "player_mode" && l["mode"] == "Running") {
      demoStart = l["frame"];
    }
  }
  ASSERT_GT(demoStart, 0) << "the demo started the run";
  // The script's only tap is on frame 400, so a run that starts earlier cannot have been started
  // by it.
  ASSERT_LT(demoStart, 400);
  ASSERT_EQ(levelLoads, 2) << "the press loaded the player's level again";
  EXPECT_GE(reloadFrame, 400);

  std::filesystem::remove(path("in.json"));
  r = windowed({"--data-dir", path("data2"), "--input-script", path("rec.json"), "--event-log",
                path("b.jsonl")});
  ASSERT_EQ(r.status, 0) << r.output;
  expectSameRun(path("a.jsonl"), path("b.jsonl"));
  // Headless, the same recording plays the same demo (the recording names it); only the log
  // lines about the window differ.
  r = program::run({"--headless", "--data-dir", path("data3"), "--input-script", path("rec.json"),
                    "--event-log", path("c.jsonl")});
  ASSERT_EQ(r.status, 0) << r.output;
  auto played = [&](const std::string& file) {
    std::vector<json> out;
    // The lines can be moved out because the vector is a temporary that nobody reads after this
    // loop.
    for (json& l : logWithoutTime(file)) {
      if (l["event"] != "log") out.push_back(std::move(l));
    }
    return out;
  };
  EXPECT_EQ(played(path("a.jsonl")), played(path("c.jsonl")));
}

TEST_F(ReplayTest, AWindowsDefaultDemoIsNamedInItsRecordingAndAHeadlessRunHasNone) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  auto r = program::runProgram(
      "xvfb-run", {"-a", "-s", "-screen 0 360x640x24", program::binary(), "--frame-rate", "0",
                   "--fixed-step", "--frames", "20", "--quality", "low", "--data-dir",
                   path("data1"), "--record", path("window.json")});
  ASSERT_EQ(r.status, 0) << r.output;
  // No --attract-after was passed, so this is the program's own default, written out in the
  // recording. It is unrelated to --frames 20: the headless run below has the same frame count and
  // records no such option.
  EXPECT_EQ(attractAfter(path("window.json")), "20");
  r = program::run({"--headless", "--frames", "20", "--data-dir", path("data2"), "--record",
                    path("headless.json")});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(attractAfter(path("headless.json")), "none");
}

TEST_F(ReplayTest, ARecordingThatCannotBeTrustedIsRefusedWithWhatIsWrong) {
  program::writeFile(path("in.json"), kScript);
  auto r = program::run({"--headless", "--frames", "80", "--level", "1", "--data-dir", path("data"),
                         "--input-script", path("in.json"), "--record", path("rec.json")});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string build = readJson(path("rec.json"))["recording"]["build"];

  struct Case {
    std::string script;
    std::vector<std::string> extra;
    std::vector<std::string> mentions;
  };
  // The edited copies are written while this list is being built, so rec.json must already exist.
  // The first three cases change the recording; the last two leave it intact and add a
  // command-line option that conflicts with it.
  const Case cases[] = {
      {edited("other-build.json", [](json& j) { j["recording"]["build"] = "0.9.0+feedbeef"; }),
       {},
       {"0.9.0+feedbeef", build, "--force-replay"}},
      // A recording comes from someone else: it must not choose where files go.
      {edited("data-dir.json",
              [](json& j) {
                // --seed is an option recordings do carry, so the refusal has to come from the
                // --data-dir behind it.
                j["recording"]["options"] = {"--seed", "1", "--data-dir", "/tmp/elsewhere"};
              }),
       {},
       {"--data-dir is not an option a recording may set"}},
      {edited("bad-value.json",
              [](json& j) {
                // An accepted option with a bad value. Two strings in braces become an array here,
                // since the JSON library makes an object only when each element is itself a pair
                // that starts with a string.
                j["recording"]["options"] = {"--level", "zero"};
              }),
       {},
       {"\"zero\" is not a level build index"}},
      {path("rec.json"), {"--seed", "9"}, {"option --seed", "leave --seed out"}},
      {path("rec.json"), {"--sdk-config", path("in.json")}, {"--sdk-config"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless",         "--data-dir", path("data"),
                                     "--input-script",     c.script,     "--event-log",
                                     path("refused.jsonl")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    r = program::run(args);
    // Status 2 is the program's own refusal; a run that plays through gives 0, and one killed by a
    // signal does not give 2.
    EXPECT_EQ(r.status, 2) << c.script << ": " << r.output;
    for (const auto& m : c.mentions) {
      EXPECT_NE(r.output.find(m), std::string::npos) << m << " in " << r.output;
    }
    // A refusal must also reach the event log: at least one error event, and no scene loaded.
    bool logged = false;
    for (const auto& l : program::readEventLog(path("refused.jsonl"))) {
      EXPECT_NE(l["event"], "scene_loaded") << "a refused replay starts nothing";
      logged |= l["event"] == "error";
    }
    EXPECT_TRUE(logged) << c.script;
  }

  // Told to, another build's recording plays, and says that it may differ.
  r = program::run({"--headless", "--data-dir", path("data"), "--input-script",
                    path("other-build.json"), "--force-replay"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("may differ"), std::string::npos) << r.output;
}

TEST_F(ReplayTest, AReplayThatWouldResetProgressNeedsADataFolderOfItsOwn) {
  program::writeFile(path("in.json"), kScript);
  auto r =
      program::run({"--headless", "--frames", "10", "--first-launch", "--data-dir", path("data"),
                    "--input-script", path("in.json"), "--record", path("rec.json")});
  ASSERT_EQ(r.status, 0) << r.output;
  // The tester's own data folder, where saved progress would be reset.
  const std::string home = path("home");
  // Started through env because run() can unset variables but not set them. With no --data-dir the
  // game falls back to a folder under XDG_DATA_HOME, which is pointed into the scratch folder to
  // keep real saved progress out of the test.
  r = program::runProgram("env", {"XDG_DATA_HOME=" + home, program::binary(), "--headless",
                                  "--input-script", path("rec.json")});
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("--data-dir"), std::string::npos) << r.output;
  // The test never creates this folder, so a store in it would mean the game had opened its saved
  // data before refusing.
  EXPECT_FALSE(std::filesystem::exists(home + "/hooprunner/prefs.sqlite3"));
  r = program::run(
      {"--headless", "--data-dir", path("replay-data"), "--input-script", path("rec.json")});
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(ReplayTest, ARecordingThatCannotBeWrittenStopsTheRunBeforeItStarts) {
  // The folder "missing" is never made, so the recording's file cannot be opened for writing.
  auto r = program::run({"--headless", "--frames", "10", "--data-dir", path("data"), "--record",
                         path("missing/rec.json")});
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("cannot write the recording"), std::string::npos) << r.output;
}

}  // namespace
