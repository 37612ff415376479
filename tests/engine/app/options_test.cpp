// SPDX-License-Identifier: MIT
#include "engine/app/options.hpp"

#include <gtest/gtest.h>

using engine::parseOptions;

namespace {

TEST(Options, ValuesAreReadInBothSpellings) {
  auto r = parseOptions({"--headless", "--frames=120", "--seed", "7", "--level", "3",
                         "--levels-to-skip", "2,5", "--debug", "--first-launch", "--screenshot",
                         "a.png", "--at-frame", "10", "--validate"});
  ASSERT_TRUE(r.options) << r.error;
  const auto& o = *r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 120);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.level, 3);
  EXPECT_EQ(o.levelsToSkip, (std::vector<int>{2, 5}));
  EXPECT_TRUE(o.debug && o.firstLaunch);
  EXPECT_EQ(o.screenshot, "a.png");
  EXPECT_EQ(o.screenshotFrame, 10);
  ASSERT_TRUE(o.validate);
  EXPECT_TRUE(o.validate->empty()) << "--validate without a directory";
}

TEST(Options, UnsetFlagsStayUnset) {
  auto r = parseOptions({});
  ASSERT_TRUE(r.options);
  EXPECT_FALSE(r.options->level);
  EXPECT_FALSE(r.options->levelsToSkip);
  EXPECT_FALSE(r.options->debug);
  EXPECT_FALSE(r.options->frames);
}

TEST(Options, ScreenshotAfterTheLastFrameIsRefused) {
  auto r = parseOptions({"--frames", "5", "--screenshot", "a.png", "--at-frame", "6"});
  EXPECT_FALSE(r.options);
  EXPECT_NE(r.error.find("--at-frame"), std::string::npos);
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
  const Bad bad[] = {{{"--quality", "ultra"}, "\"ultra\" is not a quality"},
                     {{"--quality", "LOW"}, "\"LOW\" is not a quality"},
                     {{"--quality"}, "needs low or high"},
                     {{"--quality", "--headless"}, "needs low or high"}};
  for (const Bad& b : bad) {
    auto r = parseOptions(b.args);
    EXPECT_FALSE(r.options) << b.inError;
    EXPECT_NE(r.error.find(b.inError), std::string::npos) << r.error;
  }
}

}  // namespace
