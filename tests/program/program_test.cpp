// SPDX-License-Identifier: MIT
// The program seen from outside: exit statuses, the event log, replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/program/run_program.hpp"

namespace {

// Drives the built program through its command line and judges it by exit status, printed output
// and, where one is written, the JSON-lines event log. The cases cover option errors, settings,
// asset validation, menus and levels, and they compare whole logs between runs. The test framework
// builds a new fixture for each case, so each gets its own temporary folder from makeTempDir(),
// and path() names the data folders, scripts and logs inside it. TearDown() removes the folder
// even when a fatal assertion ended the case early, so nothing a case leaves there can serve as
// input to another.
struct ProgramTest : ::testing::Test {
  std::string dir = program::makeTempDir();
  void TearDown() override { program::removeTree(dir); }
  std::string path(const std::string& name) const { return dir + "/" + name; }
};

TEST_F(ProgramTest, HeadlessRunWritesValidEventLogAndExitsZero) {
  auto r = program::run({"--headless", "--frames", "120", "--data-dir", path("data"), "--event-log",
                         path("events.jsonl")});
  ASSERT_EQ(r.status, 0) << r.output;
  auto events = program::readEventLog(path("events.jsonl"));
  ASSERT_FALSE(events.empty());
  // Starts below zero so that a first event at frame 0 passes. Equal frames are accepted too,
  // since one frame can log several events.
  int64_t lastFrame = -1;
  for (const auto& e : events) {
    // A fatal check, because the lines below index these keys on a const object, where
    // nlohmann::json requires the key to exist.
    ASSERT_TRUE(e.contains("frame") && e.contains("t") && e.contains("event")) << e.dump();
    EXPECT_GE(e["frame"].get<int64_t>(), lastFrame) << "frames never go back";
    lastFrame = e["frame"];
  }
  // The last line must belong to the final frame asked for, so a run that stops early fails here
  // even with a well-formed log.
  EXPECT_EQ(lastFrame, 120);
}

// Runs the program once per row and expects status 2, the status for a command line that is
// refused. Failures found later, such as a missing display or broken assets, give 1 in the cases
// further down.
TEST_F(ProgramTest, BadOptionsExitTwoNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string mention;
  };
  // An argument beginning with "@" is a placeholder that the loop swaps for the path of a file
  // written below. The common options are added after a row's own, so a row such as {"--frames"}
  // is followed by "--headless" and does not end the command line.
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--frames"}, "--frames"},
      {{"--frames", "ten"}, "ten"},
      {{"--frames", "-3"}, "--frames"},
      {{"--seed", "x1"}, "--seed"},
      {{"--headless=yes"}, "--headless"},
      {{"stray"}, "stray"},
      {{"--input-script", "/nonexistent/script.json"}, "/nonexistent/script.json"},
      {{"--input-script", "@bad-script"}, "event 0"},
      {{"--event-log", "/nonexistent/dir/log.jsonl"}, "/nonexistent/dir/log.jsonl"},
      {{"--sdk-config", "@bad-sdk"}, "advertDuration"},
      {{"--sdk-config"}, "--sdk-config"},
      {{"--level", "0"}, "--level"},
      {{"--level", "two"}, "two"},
      {{"--levels-to-skip", "2,x"}, "\"x\""},
      {{"--levels-to-skip", "2,,5"}, "--levels-to-skip"},
      {{"--debug=1"}, "--debug"},
      {{"--quality", "ultra"}, "\"ultra\" is not a quality"},
      // A level the build list does not have would leave the loading menu up for ever.
      {{"--level", "999"}, "999 is not a level of this build (levels are 1 to "},
      {{"--log-level", "loud"}, "--log-level: \"loud\""},
  };
  // The script holds a single event and its row expects "event 0", so events are counted from zero
  // in the message.
  program::writeFile(path("bad.json"), R"({"events": [{"frame": 3, "tap": [2, 0.5]}]})");
  program::writeFile(path("sdk.json"), R"({"advertDuration": "long"})");
  // Each row is copied because the table is const while its arguments are rewritten and extended
  // here.
  for (auto c : cases) {
    for (auto& a : c.args) {
      if (a == "@bad-script") a = path("bad.json");
      if (a == "@bad-sdk") a = path("sdk.json");
    }
    // Never touch the real data directory, and stop at once if an option is taken.
    c.args.insert(c.args.end(), {"--headless", "--frames", "1", "--data-dir", path("data")});
    auto r = program::run(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0] << ": " << r.output;
    // The mention may stand anywhere in the output, so rewording a message is fine as long as the
    // option or bad value is still quoted.
    EXPECT_NE(r.output.find(c.mention), std::string::npos) << r.output;
  }
}

// Unlike a bad option, a bad settings file must not stop the program: the run still exits 0, and
// the complaint goes to the event log.
TEST_F(ProgramTest, AMalformedSettingsFileIsReportedKeptAndTheGameStillRuns) {
  const std::string data = path("data");
  std::filesystem::create_directories(data);
  const std::string settings = data + "/settings.json";
  const std::string text = R"({"quality": "potato", "volume": 3})";
  program::writeFile(settings, text);
  const std::string log = path("log.jsonl");
  auto r = program::run({"--headless", "--frames", "3", "--data-dir", data, "--event-log", log});
  ASSERT_EQ(r.status, 0) << r.output;
  bool reported = false;
  for (const auto& e : program::readEventLog(log)) {
    if (e["event"] == "error") {
      std::string m = e["message"];
      // Both names have to appear in the same message. Two error events that each carry one of
      // them would not count.
      reported = reported || (m.find("settings.json") != std::string::npos &&
                              m.find("\"quality\"") != std::string::npos);
    }
  }
  EXPECT_TRUE(reported) << "an error event names the file and the field";
  std::ifstream in(settings);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. The whole file is read back so that the comparison covers its full text, not just
  // the fields.
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, text) << "the player's file is left as it was";
}

TEST_F(ProgramTest, TheQualityOptionWinsOverTheSettingsFile) {
  struct Case {
    const char* file;  // settings.json, or none
    std::vector<std::string> option;
    const char* drawn;
  };
  // The rows are the default, the file alone, the option against the file, and the option alone.
  // In the third the two disagree, low in the file and high on the command line, so only a program
  // that prefers the option passes it.
  const Case cases[] = {
      {nullptr, {}, "high quality"},
      {R"({"quality": "low"})", {}, "low quality"},
      {R"({"quality": "low"})", {"--quality", "high"}, "high quality"},
      {nullptr, {"--quality", "low"}, "low quality"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawn);
    // The number is raised here and used again for the log name, so the first row gets data1 and
    // quality1.jsonl. Separate folders keep one row's settings.json from reaching a row that
    // expects no file.
    const std::string data = path("data" + std::to_string(++n));
    std::filesystem::create_directories(data);
    if (c.file) program::writeFile(data + "/settings.json", c.file);
    const std::string log = path("quality" + std::to_string(n) + ".jsonl");
    std::vector<std::string> args = {"--headless", "--frames",    "1", "--data-dir",
                                     data,         "--event-log", log};
    args.insert(args.end(), c.option.begin(), c.option.end());
    auto r = program::run(args);
    ASSERT_EQ(r.status, 0) << r.output;
    bool found = false;
    for (const auto& e : program::readEventLog(log)) {
      if (e["event"] == "log") {
        std::string m = e["message"];
        // The quality must be named on the start-up line itself; the same words in another log
        // message do not count.
        found = found || (m.find("Hoop Runner starting") != std::string::npos &&
                          m.find(c.drawn) != std::string::npos);
      }
    }
    EXPECT_TRUE(found) << "the start-up line names " << c.drawn;
  }
}

TEST_F(ProgramTest, HelpListsTheOptions) {
  auto r = program::run({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* opt :
       {"--headless", "--frames", "--seed", "--data-dir", "--input-script", "--event-log"}) {
    EXPECT_NE(r.output.find(opt), std::string::npos) << opt;
  }
}

// Everything but "t" is the same between two runs of one seed and script.
TEST_F(ProgramTest, SameSeedAndScriptGiveTheSameEventLog) {
  program::writeFile(path("script.json"), R"({"events": [
    {"frame": 10, "tap": [0.5, 0.4]},
    {"frame": 30, "drag": {"from": [0.5, 0.3], "to": [0.2, 0.3], "frames": 10}},
    {"frame": 50, "key": "R"}
  ]})");
  std::vector<std::vector<nlohmann::json>> logs;
  for (int i = 0; i < 2; ++i) {
    // Each run gets an empty data folder of its own, so nothing saved by the first can change the
    // second. Only the seed, the script and the frame count are shared.
    std::string data = path("data" + std::to_string(i));
    std::string log = path("log" + std::to_string(i) + ".jsonl");
    auto r = program::run({"--headless", "--frames", "90", "--seed", "7", "--data-dir", data,
                           "--input-script", path("script.json"), "--event-log", log});
    ASSERT_EQ(r.status, 0) << r.output;
    logs.push_back(program::readEventLog(log));
  }
  // Fatal, because the loop uses the first log's indexes on the second.
  ASSERT_EQ(logs[0].size(), logs[1].size());
  for (size_t i = 0; i < logs[0].size(); ++i) {
    // Copies, so that "t" can be dropped and messages rewritten without touching the stored logs.
    auto a = logs[0][i], b = logs[1][i];
    a.erase("t");
    b.erase("t");
    // The data directory differs by name only; compare the rest of every line.
    if (a.contains("message")) {
      std::string ma = a["message"], mb = b["message"];
      // Cuts the first mention of the temporary folder plus six characters, the length of "/data0"
      // or "/data1". With a two-digit run number the suffix would be seven long and a differing
      // digit would stay behind. Messages without the folder pass through unchanged.
      auto strip = [&](std::string& m) {
        auto pos = m.find(dir);
        if (pos != std::string::npos) m.replace(pos, dir.size() + 6, "");
      };
      strip(ma);
      strip(mb);
      a["message"] = ma;
      b["message"] = mb;
    }
    EXPECT_EQ(a, b) << "line " << i + 1;
  }
}

}  // namespace

namespace {

// Checks both outcomes of --validate: status 0 for the repository's assets, with or without a
// folder named, and status 1 for a small broken tree built by hand.
TEST_F(ProgramTest, ValidateAcceptsTheShippedAssetsAndNamesBrokenFiles) {
  const std::string assets = HR_TEST_SOURCE_DIR "/assets";
  auto good = program::run({"--validate", assets});
  EXPECT_EQ(good.status, 0) << good.output;
  // The entire output is compared, so a single extra warning about the assets fails the case.
  EXPECT_EQ(good.output, assets + ": every file is valid\n");
  // Without a folder it finds the one it was built with.
  auto found = program::run({"--validate"});
  EXPECT_EQ(found.status, 0) << found.output;

  // A copy of the build list that names a missing scene, and a scene with a typo.
  std::string broken = path("assets");
  std::filesystem::create_directories(broken + "/scenes");
  program::writeFile(broken + "/build.json",
                     R"({"scenes": ["scenes/main.json", "scenes/missing.json"]})");
  program::writeFile(broken + "/scenes/main.json",
                     R"({"objects": [{"name": "Main", "componnets": []}]})");
  auto bad = program::run({"--validate", broken});
  EXPECT_EQ(bad.status, 1) << bad.output;
  EXPECT_NE(bad.output.find("main.json"), std::string::npos) << bad.output;
  // The misspelt key must be quoted back, so an unknown field has to be reported and not skipped.
  EXPECT_NE(bad.output.find("componnets"), std::string::npos) << bad.output;
}

// Run from the repository, the program must still check the copy it is given, clips and
// materials included, and not the repository's own assets beside it.
TEST_F(ProgramTest, ValidateChecksEveryKindInTheFolderItIsGiven) {
  const std::string copy = path("copy");
  // The recursive option brings the subfolders along; without it only the files at the top level
  // would be copied, and the two writes below would have no folders to go into.
  std::filesystem::copy(HR_TEST_SOURCE_DIR "/assets", copy,
                        std::filesystem::copy_options::recursive);
  program::writeFile(copy + "/materials/hoop.json", R"({"color": "#ff00"})");
  program::writeFile(copy + "/animation/clips/player.clips.json", R"({"clips": []})");
  // The second argument is the working directory. Started there, a lookup relative to it would
  // find the intact assets and miss the two files spoiled above.
  auto r = program::run({"--validate", copy}, HR_TEST_SOURCE_DIR);
  EXPECT_EQ(r.status, 1) << r.output;
  // The "copy/" prefix shows which tree was read. Both spoiled files are expected in one output,
  // so validation has to carry on past the first fault it finds.
  EXPECT_NE(r.output.find("copy/materials/hoop.json: field \"color\""), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("copy/animation/clips/player.clips.json: \"clips\" must be a "
                          "non-empty list"),
            std::string::npos)
      << r.output;
}

TEST_F(ProgramTest, HeadlessRunLoadsTheBootScene) {
  auto r = program::run({"--headless", "--frames", "3", "--data-dir", path("data"), "--event-log",
                         path("events.jsonl")});
  ASSERT_EQ(r.status, 0) << r.output;
  // Guards against a log with no scene_loaded event, in which case the checks inside the loop
  // would never run.
  bool loaded = false;
  for (const auto& e : program::readEventLog(path("events.jsonl"))) {
    if (e["event"] == "scene_loaded") {
      EXPECT_EQ(e["index"], 0);
      EXPECT_EQ(e["name"], "Main");
      loaded = true;
    }
  }
  EXPECT_TRUE(loaded);
}

}  // namespace

namespace {

TEST_F(ProgramTest, StateLinesComeEveryNFramesWithTheMenuOnScreen) {
  program::writeFile(path("tap.json"), R"({"events": [{"frame": 150, "tap": [0.5, 0.5]}]})");
  auto r = program::run({"--headless", "--frames", "240", "--state-every", "60", "--data-dir",
                         path("data"), "--input-script", path("tap.json"), "--event-log",
                         path("events.jsonl")});
  ASSERT_EQ(r.status, 0) << r.output;
  std::vector<nlohmann::json> states;
  for (const auto& e : program::readEventLog(path("events.jsonl"))) {
    if (e["event"] == "state") states.push_back(e);
  }
  // 240 frames at one state line per 60 gives four, at frames 60, 120, 180 and 240.
  ASSERT_EQ(states.size(), 4u);
  for (size_t i = 0; i < states.size(); ++i) {
    EXPECT_EQ(states[i]["frame"], 60 * static_cast<int>(i + 1));
    for (const char* field : {"player", "cash", "level", "menu"}) {
      // Tests only that the key is there, so a null value, such as a player before a level has
      // one, passes.
      EXPECT_TRUE(states[i].contains(field)) << field;
    }
  }
  // Index 1 is frame 120, before the tap at 150, and index 3 is frame 240, 90 frames after it.
  // Moving the tap or changing the interval means choosing these indexes again.
  EXPECT_EQ(states[1]["menu"], "MainMenu");
  EXPECT_EQ(states[1]["level"], 1);
  EXPECT_EQ(states[3]["menu"], "GameMenu") << "the tap at frame 150 started the run";
}

}  // namespace

namespace {

TEST_F(ProgramTest, WithoutADisplayAWindowedRunSaysSoInOneLineAndExitsOne) {
  // --frames ends the run should the program open nothing and run on.
  auto r = program::run(
      {"--frames", "600", "--data-dir", path("data"), "--event-log", path("events.jsonl")}, {},
      {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  EXPECT_EQ(r.status, 1) << r.output;
  // Counting newlines holds the program to one line that ends in a newline; a library's own
  // warning printed beside it would fail the case.
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  for (const char* hint : {"no display", "--headless", "xvfb-run"}) {
    EXPECT_NE(r.output.find(hint), std::string::npos) << hint << " in " << r.output;
  }
  auto events = program::readEventLog(path("events.jsonl"));
  // Exactly these two events, in this order: the build line is written before the display is
  // tried, and no scene or menu event may slip in between or after.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["event"], "build");
  EXPECT_EQ(events[1]["event"], "error");
  EXPECT_NE(events[1]["message"].get<std::string>().find("no display"), std::string::npos);
}

TEST_F(ProgramTest, ALevelOutsideTheBuildListStartsNothing) {
  auto r = program::run({"--headless", "--level", "999", "--frames", "600", "--data-dir",
                         path("data"), "--event-log", path("events.jsonl")});
  EXPECT_EQ(r.status, 2) << r.output;
  // The log is still written for a refused level, but nothing in it may come from a later frame or
  // from loading a scene.
  for (const auto& e : program::readEventLog(path("events.jsonl"))) {
    EXPECT_NE(e["event"], "scene_loaded") << e.dump();
    EXPECT_EQ(e["frame"], 0) << e.dump();
  }
  EXPECT_FALSE(std::filesystem::exists(path("data") + "/prefs.sqlite3.corrupt-1"));
}

TEST_F(ProgramTest, AnEventLogThatCannotBeWrittenFailsTheRunAndSaysSoOnce) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  // On Linux, /dev/full opens normally and then fails each write with "no space". The failure
  // therefore comes while the program runs, which is why status 1 is expected here and not the 2
  // given for a log path that cannot be opened.
  auto r = program::run(
      {"--headless", "--frames", "120", "--data-dir", path("data"), "--event-log", "/dev/full"});
  EXPECT_EQ(r.status, 1) << r.output;
  const std::string said = "cannot write the event log \"/dev/full\": No space left on device";
  auto first = r.output.find(said);
  ASSERT_NE(first, std::string::npos) << r.output;
  // Searches again from just past the first match, so repeating the message for later events would
  // be caught.
  EXPECT_EQ(r.output.find(said, first + 1), std::string::npos) << "said once: " << r.output;
  EXPECT_EQ(r.output.find("Ran 120 frames"), std::string::npos) << "the run ended at the error";
}

TEST_F(ProgramTest, LogLevelChoosesTheConsoleLinesAndTheEventLogKeepsThemAll) {
  auto quiet = program::run({"--headless", "--frames", "5", "--log-level", "error", "--data-dir",
                             path("data"), "--event-log", path("events.jsonl")});
  ASSERT_EQ(quiet.status, 0) << quiet.output;
  EXPECT_EQ(quiet.output.find("[info]"), std::string::npos) << quiet.output;
  bool infoLogged = false;
  for (const auto& e : program::readEventLog(path("events.jsonl"))) {
    infoLogged = infoLogged || (e["event"] == "log" && e["level"] == "info");
  }
  EXPECT_TRUE(infoLogged);

  // The control for the quiet run: with no --log-level the "[info]" lines do appear, so their
  // absence above is the option's doing.
  auto normal = program::run({"--headless", "--frames", "5", "--data-dir", path("data")});
  ASSERT_EQ(normal.status, 0) << normal.output;
  EXPECT_NE(normal.output.find("[info]"), std::string::npos) << normal.output;
}

}  // namespace

namespace {

// A headless run has no screen to show adverts on: its presenter narrates them in the log
// ("Advert: banner shown"), where a window draws them. The publisher's own events about the
// same adverts stay in. Only a window looks for a rumble device ("Haptics: ...").
bool isHeadlessNarration(const nlohmann::json& line) {
  if (line.value("event", "") != "log") return false;
  const std::string m = line.value("message", "");
  // rfind with position 0 can match only at the start, which makes it a prefix test. A message
  // that merely contains "Advert: " further in is kept and compared.
  return m.rfind("Advert: ", 0) == 0 || m.rfind("Dialog: ", 0) == 0 || m.rfind("Haptics: ", 0) == 0;
}

// The log lines that name the host (headless or window, the renderer, the sound output),
// with that part masked; every other field of every line is compared.
nlohmann::json maskHost(nlohmann::json line) {
  // The line was passed by value, so removing fields here leaves the caller's log as it was.
  line.erase("t");
  if (line.value("event", "") != "log") return line;
  std::string m = line["message"];
  // Drops everything from the opening bracket on but keeps the words before it, so the program's
  // name is still compared.
  if (auto at = m.find(" starting ("); at != std::string::npos) m = m.substr(0, at) + " starting";
  if (m.rfind("Audio: ", 0) == 0) {
    // "N sounds through the null output" headless, "N sounds loaded; the sound device is
    // still opening ..." in a window.
    for (const char* host : {" through the ", " loaded; "}) {
      // "Audio: 12 sounds through the null output" and "Audio: 12 sounds loaded; ..." both come
      // out as "Audio: 12 sounds", so a different number of sounds still shows up as a difference.
      if (auto at = m.find(host); at != std::string::npos) m = m.substr(0, at);
    }
  }
  line["message"] = m;
  return line;
}

// Runs one script and seed three times, once headless and twice windowed with a fixed step, then
// compares each windowed log with the headless one line by line after filtering and masking.
TEST_F(ProgramTest, AWindowedRunWithFixedStepWritesTheHeadlessRunsEventLog) {
  program::writeFile(path("script.json"), R"({"events": [
    {"after": "MainMenu", "frame": 5, "tap": [0.5, 0.4]},
    {"after": "MainMenu", "frame": 20, "drag": {"from": [0.5, 0.3], "to": [0.7, 0.3], "frames": 15}}
  ]})");
  // The windowed runs draw off screen: no display is needed. Their sound device opens
  // beside the first frames (SDL's dummy driver), or does not ("none" is no driver).
  struct Saved {
    const char* name;
    // Empty when the variable was not set at all, which is different from set to an empty string
    // and is restored differently.
    std::optional<std::string> value;
  };
  std::vector<Saved> saved;
  for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER"}) {
    const char* v = std::getenv(name);
    // The text is copied at once, because a later setenv may invalidate the pointer getenv
    // returned.
    saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
  }
  // This changes the test process's own environment, which the programs it starts inherit. The
  // earlier values are put back after the last run so that later cases do not see these drivers.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  struct Run {
    const char* mode;
    const char* audioDriver;
  };
  // The headless run must stay first: the comparison below takes logs[0] as the reference, and the
  // expected line counts follow this order.
  const Run runs[] = {{"--headless", "dummy"}, {"--fixed-step", "dummy"}, {"--fixed-step", "none"}};
  std::vector<std::vector<nlohmann::json>> logs;
  std::vector<int> noDeviceLines;
  for (const Run& run : runs) {
    setenv("SDL_AUDIODRIVER", run.audioDriver, 1);
    // Skipping the two dashes gives names like "headless-dummy" and "fixed-step-none". The driver
    // is part of the name because two runs share a mode and would otherwise share a log and a data
    // folder.
    const std::string name = std::string(run.mode + 2) + "-" + run.audioDriver;
    std::string log = path(name + ".jsonl");
    auto r = program::run({run.mode, "--frames", "150", "--seed", "3", "--data-dir",
                           path("data-" + name), "--input-script", path("script.json"),
                           "--event-log", log});
    ASSERT_EQ(r.status, 0) << name << ": " << r.output;
    auto lines = program::readEventLog(log);
    lines.erase(std::remove_if(lines.begin(), lines.end(), isHeadlessNarration), lines.end());
    // The one line a window without a sound device adds, whenever its opening ends.
    auto noDevice = [](const nlohmann::json& e) {
      return e.value("event", "") == "log" &&
             e.value("message", "").rfind("Audio: no sound device (", 0) == 0;
    };
    // Counted before the lines are removed, so that the missing-device message is itself checked
    // while its varying position cannot upset the line-by-line comparison.
    noDeviceLines.push_back(static_cast<int>(std::count_if(lines.begin(), lines.end(), noDevice)));
    lines.erase(std::remove_if(lines.begin(), lines.end(), noDevice), lines.end());
    logs.push_back(lines);
  }
  for (const Saved& s : saved) {
    if (s.value) {
      setenv(s.name, s.value->c_str(), 1);
    } else {
      // Setting an empty value would not restore a variable that was absent, so it is removed.
      unsetenv(s.name);
    }
  }
  // None headless, none with the dummy driver, and exactly one with no driver.
  EXPECT_EQ(noDeviceLines, (std::vector<int>{0, 0, 1}));
  const auto& headless = logs[0];
  // Without this, logs from runs that never left the main menu could match and the case would pass
  // without comparing any play.
  ASSERT_TRUE(std::any_of(headless.begin(), headless.end(), [](const nlohmann::json& e) {
    return e["event"] == "menu_shown" && e["menu"] == "GameMenu";
  })) << "the script starts the run";
  for (size_t run = 1; run < logs.size(); ++run) {
    SCOPED_TRACE(std::string("sound driver ") + runs[run].audioDriver);
    const auto& windowed = logs[run];
    // Stops at a length mismatch before the loop indexes the shorter log past its end.
    ASSERT_EQ(headless.size(), windowed.size());
    for (size_t i = 0; i < headless.size(); ++i) {
      EXPECT_EQ(maskHost(headless[i]), maskHost(windowed[i])) << "line " << i + 1;
    }
  }
}

}  // namespace
