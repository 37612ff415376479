// SPDX-License-Identifier: MIT
// The platform configuration: the shipped file, good and bad files, and the current one.
#include "engine/platform/platform_config.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/platform/app_info.hpp"
#include "engine/platform/browser.hpp"

namespace engine {
namespace {

// HR_ASSETS wins whenever it is set, even to an empty string. Without it the path is relative, so
// the test must run from the directory that holds "assets".
std::string assetsDir() {
  const char* env = std::getenv("HR_ASSETS");
  return env ? env : "assets";
}

TEST(PlatformConfig, ShippedFileLoadsAndAgreesWithTheBuild) {
  std::string path = (std::filesystem::path(assetsDir()) / "config" / "platform.json").string();
  std::string error;
  std::optional<PlatformConfig> config = PlatformConfig::load(path, error);
  // The optional is dereferenced from here on, so a failed load has to end the test, with the
  // loader's message as the explanation.
  ASSERT_TRUE(config) << error;
  EXPECT_TRUE(isWebAddress(config->privacyPolicyUrl)) << config->privacyPolicyUrl;
  EXPECT_TRUE(isWebAddress(config->termsOfUseUrl)) << config->termsOfUseUrl;
  EXPECT_NE(config->privacyPolicyUrl, config->termsOfUseUrl);
  // The program reports one version whether or not it found the file.
  EXPECT_EQ(config->version, buildVersion());
}

TEST(PlatformConfig, GoodFiles) {
  std::string error;
  // The two raw strings join into one JSON text: the first stops after the termsOfUseUrl key and
  // the second begins with its value. The query and the fragment must come through unchanged, and
  // plain http is accepted.
  std::optional<PlatformConfig> config = PlatformConfig::parse(
      R"({"privacyPolicyUrl": "https://studio.example/p?lang=en", "termsOfUseUrl": )"
      R"("http://studio.example/t#top", "version": "2.3.4-beta"})",
      error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->privacyPolicyUrl, "https://studio.example/p?lang=en");
  EXPECT_EQ(config->termsOfUseUrl, "http://studio.example/t#top");
  EXPECT_EQ(config->version, "2.3.4-beta");

  // The version is the one optional key. Left out, it becomes the build's own version.
  config = PlatformConfig::parse(
      R"({"privacyPolicyUrl": "https://a.example/p", "termsOfUseUrl": "https://a.example/t"})",
      error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->version, buildVersion());
}

TEST(PlatformConfig, BadFilesAreRefusedWithTheKey) {
  // Two valid members without the surrounding braces. A case adds the braces and one more member,
  // so only that member can be the reason for the refusal.
  const std::string both =
      R"("privacyPolicyUrl": "https://a.example/p", "termsOfUseUrl": "https://a.example/t")";
  struct Case {
    std::string text;
    std::string message;  // after "platform.json: "
  };
  // Each text has a single fault, so the expected message does not depend on the order in which
  // the parser checks the keys.
  const Case cases[] = {
      {"[]", "must be a JSON object, not an array"},
      {R"({"termsOfUseUrl": "https://a.example/t"})",
       "missing key \"privacyPolicyUrl\" (a web address)"},
      {R"({"privacyPolicyUrl": "https://a.example/p"})",
       "missing key \"termsOfUseUrl\" (a web address)"},
      {R"({"privacyPolicyUrl": "file:///etc/passwd", "termsOfUseUrl": "https://a.example/t"})",
       "key \"privacyPolicyUrl\": not an http or https address"},
      {R"({"privacyPolicyUrl": "https://a.example/p", "termsOfUseUrl": 5})",
       "key \"termsOfUseUrl\": must be a web address string, not 5"},
      {R"({"privacyPolicyUrl": "https://a.example/p", "termsOfUseUrl": "https:///t"})",
       "key \"termsOfUseUrl\": has no host name"},
      {"{" + both + R"(, "version": 1})", "key \"version\": must be a string, not 1"},
      {"{" + both + R"(, "version": ""})", "key \"version\": must not be empty"},
      {"{" + both + R"(, "version": "1 0"})",
       "key \"version\": must be printable ASCII without spaces, not \"1 0\""},
      {"{" + both + R"(, "privacy": "x"})",
       "unknown key \"privacy\" (known keys: privacyPolicyUrl, termsOfUseUrl, version)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    // The third argument is the name that starts the message. load() puts the path there instead,
    // as the last check shows.
    EXPECT_FALSE(PlatformConfig::parse(c.text, error, "platform.json"));
    EXPECT_EQ(error, "platform.json: " + c.message);
  }
  std::string error;
  EXPECT_FALSE(PlatformConfig::load("/nonexistent/platform.json", error));
  EXPECT_EQ(error, "/nonexistent/platform.json: no such file");
}

TEST(PlatformConfig, CurrentFallsBackToDefaultsThatWork) {
  // This sees the fallback only if nothing in the process has called setCurrent() with other
  // values before.
  const PlatformConfig& defaults = PlatformConfig::current();
  EXPECT_TRUE(isWebAddress(defaults.privacyPolicyUrl));
  EXPECT_TRUE(isWebAddress(defaults.termsOfUseUrl));
  EXPECT_EQ(defaults.version, buildVersion());
  // A copy, because defaults is a reference to the current configuration and may show the new
  // values after setCurrent().
  PlatformConfig saved = defaults;

  PlatformConfig mine;
  mine.privacyPolicyUrl = "https://b.example/p";
  // An empty version is filled in with the build's version here, whereas parse() refuses an empty
  // one in a file.
  mine.version = "";
  PlatformConfig::setCurrent(mine);
  EXPECT_EQ(PlatformConfig::current().privacyPolicyUrl, "https://b.example/p");
  EXPECT_EQ(PlatformConfig::current().version, buildVersion());
  // The current configuration is shared by the whole process, so it is put back for later tests.
  // The checks before it are not fatal, so a failed one still reaches this line.
  PlatformConfig::setCurrent(saved);
}

}  // namespace
}  // namespace engine
