// SPDX-License-Identifier: MIT
#include "engine/app/options.hpp"

#include <gtest/gtest.h>

using engine::GameOption;
using engine::parseOptions;

namespace {

// Checks how command-line words become an options structure, or an error text when something is
// refused. A test passes a list of words to parseOptions and looks at the result: options is set
// on success, and otherwise error says what was wrong. The later fixture adds game-defined
// options, whose callbacks store accepted values in the fixture, and the usage text is checked
// against the same list. Success is asserted before the options are dereferenced in most tests,
// since a refused command line leaves them empty.
TEST(Options, ValuesAreReadInBothSpellings) {
  auto r = parseOptions({"--headless", "--frames=120", "--seed", "7", "--screenshot", "a.png",
                         "--at-frame", "10", "--log-level", "debug", "--validate", "--fixed-step"});
  ASSERT_TRUE(r.options) << r.error;
  const auto& o = *r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.fixedStep);
  EXPECT_EQ(o.frames, 120);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.screenshot, "a.png");
  EXPECT_EQ(o.screenshotFrame, 10);
  EXPECT_EQ(o.logLevel, engine::LogLevel::Debug);
  // Two layers are checked: the option is present, yet its directory is empty. The word after it,
  // --fixed-step, starts another option and is not taken as the directory.
  ASSERT_TRUE(o.validate);
  EXPECT_TRUE(o.validate->empty()) << "--validate without a directory";
}

TEST(Options, UnsetOptionsKeepTheirDefaults) {
  auto r = parseOptions({});
  ASSERT_TRUE(r.options);
  // Frames has no value here, which differs from a limit of 0.
  EXPECT_FALSE(r.options->frames);
  EXPECT_FALSE(r.options->fixedStep);
  EXPECT_EQ(r.options->logLevel, engine::LogLevel::Info);
  EXPECT_FALSE(r.options->validate);
}

TEST(Options, ScreenshotAfterTheLastFrameIsRefused) {
  // With 5 frames to run, frame 6 is never reached, so the combination is refused although each
  // value is valid alone.
  auto r = parseOptions({"--frames", "5", "--screenshot", "a.png", "--at-frame", "6"});
  EXPECT_FALSE(r.options);
  EXPECT_NE(r.error.find("--at-frame"), std::string::npos);
}

TEST(Options, RepeatedScreenshotsNeedAFileAndAPositiveInterval) {
  struct Case {
    std::vector<std::string> args;
    const char* problem;  // nullptr: accepted
  };
  const Case cases[] = {
      {{"--screenshot", "a.png", "--screenshot-every", "20"}, nullptr},
      {{"--screenshot-every", "20"}, "needs --screenshot"},
      {{"--screenshot", "a.png", "--screenshot-every", "0"}, "not a positive number"},
      {{"--screenshot", "a.png", "--screenshot-every", "often"}, "not a positive number"},
  };
  for (const Case& c : cases) {
    auto r = parseOptions(c.args);
    if (!c.problem) {
      ASSERT_TRUE(r.options) << r.error;
      // The one accepted case passes 20, so the number can be fixed here. A further accepted case
      // with another interval would need its own expected value.
      EXPECT_EQ(r.options->screenshotEvery, 20);
    } else {
      EXPECT_FALSE(r.options) << c.args.back();
      EXPECT_NE(r.error.find(c.problem), std::string::npos) << r.error;
    }
  }
}

TEST(Options, LogLevelTakesOnlyTheFourNames) {
  struct Case {
    const char* value;
    std::optional<engine::LogLevel> level;
  };
  // Matching is case-sensitive, and "warn" is a second spelling of "warning". An empty optional
  // marks a value that must be refused.
  const Case cases[] = {{"debug", engine::LogLevel::Debug},
                        {"info", engine::LogLevel::Info},
                        {"warning", engine::LogLevel::Warning},
                        {"warn", engine::LogLevel::Warning},
                        {"error", engine::LogLevel::Error},
                        {"verbose", std::nullopt},
                        {"", std::nullopt},
                        {"DEBUG", std::nullopt}};
  for (const Case& c : cases) {
    // The joined spelling lets the empty case through as "--log-level=", a value that is present
    // but empty.
    auto r = parseOptions({std::string("--log-level=") + c.value});
    // Comparing both has_value results catches wrong acceptance as well as wrong refusal, and
    // makes the dereference below valid.
    ASSERT_EQ(r.options.has_value(), c.level.has_value()) << c.value << ": " << r.error;
    if (c.level) {
      EXPECT_EQ(r.options->logLevel, *c.level) << c.value;
    } else {
      EXPECT_NE(r.error.find("--log-level"), std::string::npos) << r.error;
    }
  }
}

// The game's options go through the same parser as the engine's and reach only the game.
struct GameOptionsTest : ::testing::Test {
  // Values the --color callback accepted, in command-line order.
  std::vector<std::string> taken;
  bool flag = false;
  // Each entry gives the name, the value's placeholder for the usage text, the wording for "needs
  // ...", the description and the callback. An empty placeholder makes the option a plain flag.
  // The callbacks capture this, so the list must not outlive the fixture.
  std::vector<GameOption> options{
      {"--color", "NAME", "a colour name", "the colour",
       [this](const std::string& v) -> std::string {
         // A non-empty return refuses the value, and the parser puts "option --color: " in front
         // of it. An empty string means accepted.
         if (v == "mauve") return "\"mauve\" is not a colour";
         taken.push_back(v);
         return {};
       }},
      {"--loud", "", "", "be loud",
       [this](const std::string&) -> std::string {
         flag = true;
         return {};
       }},
  };
};

TEST_F(GameOptionsTest, AreTakenInBothSpellingsBesideTheEngines) {
  // Giving --color twice calls its callback twice, so red and blue are both kept, in that order.
  auto r = parseOptions({"--color", "red", "--headless", "--color=blue", "--loud"}, options);
  ASSERT_TRUE(r.options) << r.error;
  EXPECT_TRUE(r.options->headless);
  EXPECT_EQ(taken, (std::vector<std::string>{"red", "blue"}));
  EXPECT_TRUE(flag);
}

TEST_F(GameOptionsTest, ProblemsNameTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Covers a value the callback refuses, a missing value, a following option that must not be
  // swallowed as the value, a flag given a value, and an unknown name.
  const Case cases[] = {
      {{"--color", "mauve"}, "option --color: \"mauve\" is not a colour"},
      {{"--color"}, "option --color needs a colour name"},
      {{"--color", "--loud"}, "option --color needs a colour name"},
      {{"--loud=yes"}, "option --loud takes no value"},
      {{"--level", "3"}, "unknown option --level"},
  };
  for (const Case& c : cases) {
    auto r = parseOptions(c.args, options);
    EXPECT_FALSE(r.options) << c.args[0];
    // Compared whole, not by fragment, so any change of wording in the parser has to be made here
    // too.
    EXPECT_EQ(r.error, c.error);
  }
}

TEST_F(GameOptionsTest, AreListedInTheUsageText) {
  std::string usage = engine::usageText(options);
  // Descriptions start after 26 characters: 2 of indent, 12 for "--color NAME" and 12 of padding,
  // against 2, 6 and 18 for "--loud".
  EXPECT_NE(usage.find("  --color NAME            the colour\n"), std::string::npos) << usage;
  EXPECT_NE(usage.find("  --loud                  be loud\n"), std::string::npos) << usage;
  EXPECT_EQ(engine::usageText().find("--color"), std::string::npos);
}

TEST(Options, TheUsageTextNamesTheProgramAndItsDataFolder) {
  std::string usage = engine::usageText({}, "racer");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(usage.rfind("Usage: racer [options]\n", 0), 0u) << usage;
  EXPECT_NE(usage.find("(default: $XDG_DATA_HOME/racer)\n"), std::string::npos) << usage;
}

}  // namespace

namespace {

TEST(Options, QualityIsLowOrHighAndAnythingElseIsNamedInTheError) {
  auto low = parseOptions({"--quality", "low"});
  ASSERT_TRUE(low.options) << low.error;
  EXPECT_EQ(low.options->quality, engine::RenderQuality::Low);
  auto high = parseOptions({"--quality=high"});
  ASSERT_TRUE(high.options) << high.error;
  EXPECT_EQ(high.options->quality, engine::RenderQuality::High);
  EXPECT_FALSE(parseOptions({}).options->quality) << "unset: the settings file decides";

  struct Bad {
    std::vector<std::string> args;
    const char* inError;
  };
  // The names are case-sensitive, and --headless after --quality counts as the next option, so the
  // value is reported as missing.
  const Bad bad[] = {{{"--quality", "ultra"}, "\"ultra\" is not a quality"},
                     {{"--quality", "LOW"}, "\"LOW\" is not a quality"},
                     {{"--quality"}, "needs low or high"},
                     {{"--quality", "--headless"}, "needs low or high"},
                     {{"--fixed-step=yes"}, "takes no value"}};
  for (const Bad& b : bad) {
    auto r = parseOptions(b.args);
    EXPECT_FALSE(r.options) << b.inError;
    EXPECT_NE(r.error.find(b.inError), std::string::npos) << r.error;
  }
}

TEST(Options, FrameRateIsAWholeNumberUpToAThousandAndZeroLeavesTheWindowUnpaced) {
  EXPECT_EQ(parseOptions({}).options->frameRate, 60);
  struct Case {
    std::vector<std::string> args;
    int frameRate;        // when taken
    const char* inError;  // when refused
  };
  // Both ends of the range are taken, 0 and 1000, and 1001 is the first value refused. "-1" has a
  // single dash, so it is read as the value and quoted in the error, unlike a word starting with
  // two dashes.
  const Case cases[] = {{{"--frame-rate", "0"}, 0, nullptr},
                        {{"--frame-rate=144"}, 144, nullptr},
                        {{"--frame-rate", "1000"}, 1000, nullptr},
                        {{"--frame-rate", "1001"}, 0, "(0 to 1000)"},
                        {{"--frame-rate", "-1"}, 0, "\"-1\" is not a number of frames a second"},
                        {{"--frame-rate", "30.5"}, 0, "\"30.5\" is not"},
                        {{"--frame-rate"}, 0, "needs a number of frames a second"}};
  for (const Case& c : cases) {
    auto r = parseOptions(c.args);
    if (c.inError) {
      EXPECT_FALSE(r.options) << c.args.back();
      EXPECT_NE(r.error.find(c.inError), std::string::npos) << r.error;
    } else {
      ASSERT_TRUE(r.options) << r.error;
      EXPECT_EQ(r.options->frameRate, c.frameRate);
      // Holds even where a frame rate was given explicitly, so the option must not be carried into
      // runArgs.
      EXPECT_TRUE(r.options->runArgs.empty()) << "a replay takes its frame times from the file";
    }
  }
}

}  // namespace
