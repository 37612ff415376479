// SPDX-License-Identifier: MIT
// The --sdk-config file: good files and their values, bad ones and their messages, and no
// crash on anything.
#include "engine/platform/sdk_config.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/engine/platform/platform_test_support.hpp"

namespace engine {
namespace {

TEST(SdkConfig, GoodFiles) {
  struct Case {
    const char* text;
    // An empty optional stands for null in the file, meaning never ready. A missing key is
    // different: it gives the default of 1 second.
    std::optional<double> interstitial;
    std::optional<double> rewarded;
    RewardedOutcome outcome;
    double duration;
    int consent;
  };
  const Case cases[] = {
      // Every key optional: the defaults.
      {"{}", 1.0, 1.0, RewardedOutcome::Watched, 2.0, 1},
      {R"({"interstitialReadyAfter": 0, "rewardedReadyAfter": 2.5})", 0.0, 2.5,
       RewardedOutcome::Watched, 2.0, 1},
      {R"({"interstitialReadyAfter": null, "rewardedReadyAfter": null})", std::nullopt,
       std::nullopt, RewardedOutcome::Watched, 2.0, 1},
      {R"({"rewardedOutcome": "closed", "advertDuration": 0.5, "consentStatus": 0})", 1.0, 1.0,
       RewardedOutcome::Closed, 0.5, 0},
      {R"({"rewardedOutcome": "watched", "advertDuration": 0, "consentStatus": -3})", 1.0, 1.0,
       RewardedOutcome::Watched, 0.0, -3},
      {R"({"advertDuration": 3600, "interstitialReadyAfter": 1.23})", 1.23, 1.0,
       RewardedOutcome::Watched, 3600.0, 1},
      {" \n{ \"consentStatus\" : 2 }\n ", 1.0, 1.0, RewardedOutcome::Watched, 2.0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    std::optional<SdkConfig> config = SdkConfig::parse(c.text, error);
    ASSERT_TRUE(config) << error;
    // Compared without a tolerance: the number in the JSON text and the C++ literal, 1.23 for
    // example, must come out as the same double.
    EXPECT_EQ(config->interstitialReadyAfter, c.interstitial);
    EXPECT_EQ(config->rewardedReadyAfter, c.rewarded);
    EXPECT_EQ(config->rewardedOutcome, c.outcome);
    EXPECT_EQ(config->advertDuration, c.duration);
    EXPECT_EQ(config->consentStatus, c.consent);
    EXPECT_TRUE(error.empty());
  }
}

TEST(SdkConfig, BadFilesAreRefusedWithTheFileAndTheKey) {
  struct Case {
    const char* text;
    const char* message;  // the whole message after "ads.json: "
  };
  // The misspelt "advertDuraton" is the case itself; spelt correctly, that file would be accepted.
  // The value 4294967296 is 2 to the power of 32, which would wrap to 0 in a 32-bit int and pass
  // for a valid status, so the range has to be checked before the number is narrowed.
  const Case cases[] = {
      {"", "not valid JSON: "},
      {"{\"advertDuration\": 2", "not valid JSON: "},
      {"[1, 2]", "must be a JSON object, not an array"},
      {"\"watched\"", "must be a JSON object, not \"watched\""},
      {"null", "must be a JSON object, not null"},
      {R"({"advertDuraton": 2})",
       "unknown key \"advertDuraton\" (known keys: interstitialReadyAfter, rewardedReadyAfter, "
       "rewardedOutcome, advertDuration, consentStatus)"},
      {R"({"interstitialReadyAfter": "1"})",
       "key \"interstitialReadyAfter\": must be a number of seconds, not \"1\" (null: never "
       "ready)"},
      {R"({"rewardedReadyAfter": -1})",
       "key \"rewardedReadyAfter\": must be between 0 and 3600 seconds, not -1 (null: never "
       "ready)"},
      {R"({"rewardedReadyAfter": true})",
       "key \"rewardedReadyAfter\": must be a number of seconds, not true (null: never ready)"},
      {R"({"advertDuration": null})",
       "key \"advertDuration\": must be a number of seconds, not null"},
      {R"({"advertDuration": 1e9})",
       "key \"advertDuration\": must be between 0 and 3600 seconds, not 1000000000.0"},
      {R"({"advertDuration": [2]})",
       "key \"advertDuration\": must be a number of seconds, not an array"},
      {R"({"rewardedOutcome": "Watched"})",
       "key \"rewardedOutcome\": must be \"watched\" or \"closed\", not \"Watched\""},
      {R"({"rewardedOutcome": 1})",
       "key \"rewardedOutcome\": must be \"watched\" or \"closed\", not 1"},
      {R"({"consentStatus": 1.5})", "key \"consentStatus\": must be an integer, not 1.5"},
      {R"({"consentStatus": "1"})", "key \"consentStatus\": must be an integer, not \"1\""},
      {R"({"consentStatus": 4294967296})", "key \"consentStatus\": is out of range: 4294967296"},
      {R"({"consentStatus": -4294967296})", "key \"consentStatus\": is out of range: -4294967296"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(SdkConfig::parse(c.text, error, "ads.json"));
    std::string expected = std::string("ads.json: ") + c.message;
    // Only the two syntax errors end in a colon and a space. The rest of their text comes from the
    // JSON library, so just the beginning is compared; all other messages must match in full.
    if (expected.ends_with(": ")) {
      // Searching backwards from position 0 can match only at the very start, so this is a test
      // for a prefix.
      EXPECT_EQ(error.rfind(expected, 0), 0u) << error;  // followed by nlohmann's position
    } else {
      EXPECT_EQ(error, expected);
    }
  }
}

TEST(SdkConfig, LoadNamesTheFile) {
  test::ScratchDir dir;
  std::string good = dir.file("good.json");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before load() reads it.
  std::ofstream(good) << R"({"rewardedOutcome": "closed"})";
  std::string bad = dir.file("bad.json");
  std::ofstream(bad) << R"({"consentStatus": "yes"})";
  std::string large = dir.file("large.json");
  // One byte over the limit, 65536 + 1 = 65537, as the message below states. The content is only
  // spaces, so a loader that parsed first would complain about the JSON instead of the size.
  std::ofstream(large) << std::string(SdkConfig::kMaxFileBytes + 1, ' ');

  std::string error;
  std::optional<SdkConfig> config = SdkConfig::load(good, error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->rewardedOutcome, RewardedOutcome::Closed);

  // Each message starts with the full path as it was given. The third entry passes the scratch
  // directory itself, which exists but is not a regular file.
  const std::pair<std::string, std::string> failures[] = {
      {bad, bad + ": key \"consentStatus\": must be an integer, not \"yes\""},
      {dir.file("missing.json"), dir.file("missing.json") + ": no such file"},
      {dir.path().string(), dir.path().string() + ": not a regular file"},
      {large, large + ": too large (65537 bytes; at most 65536)"},
  };
  for (const auto& [path, message] : failures) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(SdkConfig::load(path, error));
    EXPECT_EQ(error, message);
  }
}

// Every cut of a good file, and bytes that no JSON holds, are refused without a crash.
TEST(SdkConfig, NoCrashOnAnyInput) {
  const std::string good =
      R"({"interstitialReadyAfter": 1.5, "rewardedReadyAfter": null, "rewardedOutcome": )"
      R"("closed", "advertDuration": 2, "consentStatus": 1})";
  std::string error;
  // Stops one short of the full length. Each shorter piece lacks at least the closing brace, and n
  // = 0 is the empty text; the whole string is valid and is parsed after the loop.
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(SdkConfig::parse(good.substr(0, n), error)) << n;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_TRUE(SdkConfig::parse(good, error));
  // The first text needs its length of 10 given, since a plain literal would end at the zero byte.
  // The last two are well-formed JSON whose numbers do not fit: 1e400 is beyond a double, and the
  // long integer is beyond 64 bits.
  const std::string odd[] = {std::string("{\"a\0b\": 1}", 10), "{\"\x01\": 1}", "\xff\xfe{}",
                             "{\"advertDuration\": 1e400}",
                             "{\"consentStatus\": 99999999999999999999999}"};
  for (const std::string& text : odd) {
    EXPECT_FALSE(SdkConfig::parse(text, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace engine
