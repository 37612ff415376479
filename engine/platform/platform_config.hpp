// SPDX-License-Identifier: MIT
// The studio's addresses and the application's version (assets/config/platform.json).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// {"privacyPolicyUrl": "https://...", "termsOfUseUrl": "https://...", "version": "1.0.0"}.
// Both addresses are required and must be web addresses (see webAddressProblem);
// "version" is optional and defaults to buildVersion(). No other key is accepted.
struct PlatformConfig {
  // Used as they stand when the file cannot be read, so the settings panel keeps its links.
  std::string privacyPolicyUrl = "https://hooprunner.example/privacy";
  std::string termsOfUseUrl = "https://hooprunner.example/terms";
  std::string version;  // empty: buildVersion()

  static constexpr size_t kMaxFileBytes = 64 * 1024;
  static constexpr size_t kMaxVersionLength = 64;

  static std::optional<PlatformConfig> parse(std::string_view text, std::string& error,
                                             std::string_view name = "platform config");
  static std::optional<PlatformConfig> load(const std::string& path, std::string& error);

  // The configuration game code reads (the settings panel's links); the defaults until
  // the program sets one.
  static const PlatformConfig& current();
  static void setCurrent(PlatformConfig config);
};

}  // namespace engine
