// SPDX-License-Identifier: MIT
#include "engine/app/replay_options.hpp"

#include <gtest/gtest.h>

#include "engine/platform/app_info.hpp"
#include "tests/support/log_capture.hpp"

namespace engine {
namespace {

// A game's options as the replay rules see them: one that shapes a run, one that resets the
// saved progress, one that does neither.
std::vector<GameOption> gameOptions() {
  // The three bools are positional, so in the calls below read them as shapesRun, writesSavedData,
  // flag. A flag stands alone in an option list, while --level is followed by its value.
  auto taking = [](std::string name, bool shapesRun, bool writesSavedData, bool flag) {
    GameOption g;
    g.name = std::move(name);
    g.valueName = flag ? "" : "K";
    g.valueWhat = "a level";
    // The returned text is the complaint about a value. Only "zero" draws one, and the refusal
    // test looks for that same text in the error replayOptions gives.
    g.take = [](const std::string& value) -> std::string {
      return value == "zero" ? "\"zero\" is not a level" : "";
    };
    g.shapesRun = shapesRun;
    g.writesSavedData = writesSavedData;
    return g;
  };
  return {taking("--level", true, false, false), taking("--first-launch", true, true, true),
          taking("--cheats", false, false, true)};
}

// The header carries the running build's own id, so a test that uses it unchanged exercises the
// options alone. The 300 frames are what a replay falls back on when the command line gives no
// --frames.
RecordingHeader recording(std::vector<std::string> options) {
  RecordingHeader rec;
  rec.build = buildId();
  rec.options = std::move(options);
  rec.frames = 300;
  return rec;
}

// A failed parse is recorded as a test failure but does not stop the test. The default options
// stand in, so the caller still gets a usable value.
AppOptions parsed(const std::vector<std::string>& args) {
  ParseResult r = parseOptions(args, gameOptions());
  EXPECT_TRUE(r.options) << r.error;
  return r.options.value_or(AppOptions{});
}

TEST(ReplayOptions, TheRecordedOptionsJoinTheCommandLine) {
  const std::vector<std::string> args = {"--headless", "--input-script", "rec.json"};
  std::string error;
  // The recorded --level 3 passes through the take callback above, which accepts it. The seed and
  // quality are absent from args, so the values checked below can only have come from the
  // recording.
  auto options = replayOptions(recording({"--seed", "9", "--quality", "low", "--level", "3"}),
                               "rec.json", args, parsed(args), gameOptions(), error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->headless);
  EXPECT_EQ(options->seed, 9u);
  EXPECT_EQ(options->quality, RenderQuality::Low);
  EXPECT_EQ(options->frames, 300) << "the recorded run's length, when none is given";

  // A length on the command line wins over the recorded one: 20 frames are kept although the
  // header says 300.
  const std::vector<std::string> shorter = {"--headless", "--frames", "20", "--input-script",
                                            "rec.json"};
  options = replayOptions(recording({"--seed", "9"}), "rec.json", shorter, parsed(shorter),
                          gameOptions(), error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->frames, 20);
}

TEST(ReplayOptions, ARecordingThatCannotBeTrustedIsRefusedWithWhatIsWrong) {
  struct Case {
    const char* name;
    RecordingHeader rec;
    std::vector<std::string> extra;  // on the command line besides --input-script
    const char* mentions;
  };
  RecordingHeader otherBuild = recording({"--seed", "1"});
  otherBuild.build = "0.9.0+feedbeef";
  // Each row departs from an acceptable replay in one way, through the header or through extra
  // arguments, so the expected text shows which rule refused it.
  const Case cases[] = {
      {"another build", otherBuild, {}, "recorded by build 0.9.0+feedbeef"},
      {"an option naming a folder",
       recording({"--data-dir", "/tmp/elsewhere"}),
       {},
       "--data-dir is not an option a recording may set"},
      {"a game option that does not shape a run",
       recording({"--cheats"}),
       {},
       "--cheats is not an option a recording may set"},
      {"a bad recorded value", recording({"--level", "zero"}), {}, "\"zero\" is not a level"},
      {"a run option on the command line",
       recording({"--seed", "1"}),
       {"--seed", "2"},
       "option --seed: rec.json is a recording"},
      {"advert settings on the command line",
       recording({"--seed", "1"}),
       {"--sdk-config", "ads.json"},
       "option --sdk-config"},
      {"progress reset without a data folder",
       recording({"--first-launch"}),
       {},
       "replay it with --data-dir DIR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list is rebuilt for each case so that one row's extra arguments do not reach the next.
    // It must still parse by itself, since parsed() reports a failure otherwise; the refusal has
    // to come from replayOptions.
    std::vector<std::string> args = {"--headless", "--input-script", "rec.json"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::string error;
    EXPECT_FALSE(replayOptions(c.rec, "rec.json", args, parsed(args), gameOptions(), error));
    // Only a fragment is matched, so the wording around it may change without breaking the test.
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

TEST(ReplayOptions, WhatWasRefusedPlaysWhenItsReasonIsMet) {
  RecordingHeader otherBuild = recording({"--seed", "1"});
  otherBuild.build = "0.9.0+feedbeef";
  // The header differs in build just as in the refusal test; --force-replay turns that refusal
  // into a logged warning.
  const std::vector<std::string> forced = {"--headless", "--force-replay", "--input-script",
                                           "rec.json"};
  std::string error;
  {
    // The inner block ends the capture's lifetime before the second replay, which is checked by
    // its options.
    test::LogCapture log;
    EXPECT_TRUE(replayOptions(otherBuild, "rec.json", forced, parsed(forced), gameOptions(), error))
        << error;
    EXPECT_TRUE(log.contains("the run may differ"));
  }
  // The --first-launch recording, refused above without a data folder, is accepted once --data-dir
  // names one, and that folder is kept in the result.
  const std::vector<std::string> ownData = {"--headless", "--data-dir", "/tmp/replay",
                                            "--input-script", "rec.json"};
  auto options = replayOptions(recording({"--first-launch"}), "rec.json", ownData, parsed(ownData),
                               gameOptions(), error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->dataDir, "/tmp/replay");
}

TEST(ReplayOptions, ARecordingNamesItsSeedAndItsGeneratorOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> generator;
    std::vector<std::string> expected;
  };
  // The seed is always written, even when not given: "--quality low" alone is recorded as "--seed
  // 1 --quality low". Generator options are appended only if the run has not named them, so
  // "--level 2" stays and the generator's "--level 7" is dropped.
  const Case cases[] = {
      {"the seed it ran with", {"--quality", "low"}, {}, {"--seed", "1", "--quality", "low"}},
      {"a seed given", {"--seed", "5"}, {}, {"--seed", "5"}},
      {"a default generator",
       {"--seed", "5"},
       {"--attract-after", "20"},
       {"--seed", "5", "--attract-after", "20"}},
      {"a generator already named",
       {"--seed", "5", "--level", "2"},
       {"--level", "7"},
       {"--seed", "5", "--level", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordingHeader header =
        recordingOf(parsed(c.args), c.generator, 42, std::string(R"({"a": 1})"));
    EXPECT_EQ(header.options, c.expected);
    EXPECT_EQ(header.build, buildId());
    EXPECT_EQ(header.frames, 42);
    EXPECT_EQ(header.sdkConfig, R"({"a": 1})");
  }
}

}  // namespace
}  // namespace engine
