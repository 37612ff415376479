// SPDX-License-Identifier: MIT
#include "engine/platform/platform_config.hpp"

#include <nlohmann/json.hpp>

#include "engine/platform/app_info.hpp"
#include "engine/platform/browser.hpp"
#include "engine/platform/config_file.hpp"

namespace engine {

namespace {

using nlohmann::json;

// Turns JSON text into a checked PlatformConfig and holds the one in use. load() reads the file
// and hands its text to parse(), which stops at the first problem, fills in error and returns
// nothing. Neither installs its result: the caller passes it to setCurrent(), which overwrites the
// single instance that current() returns by reference. That instance is built on first use from
// the default addresses and buildVersion().
PlatformConfig& currentConfig() {
  static PlatformConfig config = [] {
    PlatformConfig c;
    c.version = buildVersion();
    return c;
  }();
  return config;
}

// Returns the complaint, or an empty string when the value is acceptable; parse() adds the file
// and key names. The type check comes first because get_ref throws on a value that is not a
// string.
std::string versionProblem(const json& value) {
  if (!value.is_string()) return "must be a string, not " + detail::describeJson(value);
  const auto& text = value.get_ref<const std::string&>();
  if (text.empty()) return "must not be empty";
  // Counts bytes: 64 are accepted, 65 are not.
  if (text.size() > PlatformConfig::kMaxVersionLength) {
    return "longer than " + std::to_string(PlatformConfig::kMaxVersionLength) + " characters";
  }
  for (char c : text) {
    // Plain char may be signed, so the cast keeps bytes from 0x80 up from comparing as negative.
    // 0x21 to 0x7e pass; space (0x20), DEL (0x7f) and every byte of a multi-byte UTF-8 character
    // do not.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x21 || u >= 0x7f)
      return "must be printable ASCII without spaces, not " + detail::describeJson(value);
  }
  return {};
}

}  // namespace

std::optional<PlatformConfig> PlatformConfig::parse(std::string_view text, std::string& error,
                                                    std::string_view name) {
  json doc;
  if (!detail::parseConfigObject(text, name, doc, error)) return std::nullopt;
  const std::string prefix = std::string(name) + ": ";
  PlatformConfig config;
  config.version = buildVersion();
  bool havePrivacy = false;
  bool haveTerms = false;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& key = it.key();
    const json& value = it.value();
    std::string problem;
    if (key == "privacyPolicyUrl" || key == "termsOfUseUrl") {
      if (!value.is_string()) {
        problem = "must be a web address string, not " + detail::describeJson(value);
      } else if (problem = webAddressProblem(value.get_ref<const std::string&>());
                 problem.empty()) {
        (key == "privacyPolicyUrl" ? config.privacyPolicyUrl : config.termsOfUseUrl) =
            value.get<std::string>();
        (key == "privacyPolicyUrl" ? havePrivacy : haveTerms) = true;
      }
    } else if (key == "version") {
      if (problem = versionProblem(value); problem.empty())
        config.version = value.get<std::string>();
    } else {
      error = prefix + "unknown key " + detail::describeJson(json(key)) +
              " (known keys: privacyPolicyUrl, termsOfUseUrl, version)";
      return std::nullopt;
    }
    if (!problem.empty()) {
      error = prefix + "key \"" + key + "\": " + problem;
      return std::nullopt;
    }
  }
  // The struct's default addresses would hide an absent key, hence the two flags. When both are
  // missing, privacyPolicyUrl is the one reported.
  if (!havePrivacy || !haveTerms) {
    error = prefix + "missing key \"" + (havePrivacy ? "termsOfUseUrl" : "privacyPolicyUrl") +
            "\" (a web address)";
    return std::nullopt;
  }
  return config;
}

std::optional<PlatformConfig> PlatformConfig::load(const std::string& path, std::string& error) {
  std::string text;
  if (!detail::readConfigFile(path, kMaxFileBytes, text, error)) return std::nullopt;
  // The path serves as the name, so parse errors begin with it.
  return parse(text, error, path);
}

const PlatformConfig& PlatformConfig::current() { return currentConfig(); }

void PlatformConfig::setCurrent(PlatformConfig config) {
  if (config.version.empty()) config.version = buildVersion();
  // Assigns into the existing object: references from current() stay valid and see the new values,
  // but pointers into its old strings may not survive.
  currentConfig() = std::move(config);
}

}  // namespace engine
