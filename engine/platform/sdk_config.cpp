// SPDX-License-Identifier: MIT
#include "engine/platform/sdk_config.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "engine/platform/config_file.hpp"

namespace engine {

namespace {

using nlohmann::json;

// Turns the JSON text of a settings file into an SdkConfig or an error message. load reads the
// file under a size limit and hands the text to parse, which starts from the struct's defaults and
// overwrites them key by key, so an absent key keeps its default. The first unknown key or bad
// value ends the parse with no config instead of a half-filled one. The list here only feeds the
// unknown-key message; accepting a new key takes a branch in parse as well.
constexpr std::string_view kKeys =
    "interstitialReadyAfter, rewardedReadyAfter, rewardedOutcome, advertDuration, "
    "consentStatus";

// Empty when `value` is a number of seconds in [0, kMaxSeconds].
std::string secondsProblem(const json& value) {
  if (!value.is_number()) return "must be a number of seconds, not " + detail::describeJson(value);
  double seconds = value.get<double>();
  // NaN compares false with both limits, so only the isfinite test can stop it. Both ends are
  // accepted: 0 and 3600 pass, 3600.5 does not.
  if (!std::isfinite(seconds) || seconds < 0 || seconds > SdkConfig::kMaxSeconds) {
    return "must be between 0 and " + std::to_string(static_cast<int>(SdkConfig::kMaxSeconds)) +
           " seconds, not " + detail::describeJson(value);
  }
  return {};
}

}  // namespace

std::string_view rewardedOutcomeName(RewardedOutcome outcome) {
  return outcome == RewardedOutcome::Watched ? "watched" : "closed";
}

std::optional<SdkConfig> SdkConfig::parse(std::string_view text, std::string& error,
                                          std::string_view name) {
  json doc;
  if (!detail::parseConfigObject(text, name, doc, error)) return std::nullopt;
  SdkConfig config;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& key = it.key();
    const json& value = it.value();
    std::string problem;
    if (key == "interstitialReadyAfter" || key == "rewardedReadyAfter") {
      std::optional<double>& target = key == "interstitialReadyAfter"
                                          ? config.interstitialReadyAfter
                                          : config.rewardedReadyAfter;
      // An explicit null clears the one-second default, whereas leaving the key out keeps it.
      if (value.is_null()) {
        target.reset();
      } else if (problem = secondsProblem(value); problem.empty()) {
        target = value.get<double>();
      } else {
        problem += " (null: never ready)";
      }
    } else if (key == "rewardedOutcome") {
      // Comparing with a string is false for a value of another type, so a number or null falls
      // through to the message below.
      if (value == "watched") {
        config.rewardedOutcome = RewardedOutcome::Watched;
      } else if (value == "closed") {
        config.rewardedOutcome = RewardedOutcome::Closed;
      } else {
        problem = "must be \"watched\" or \"closed\", not " + detail::describeJson(value);
      }
    } else if (key == "advertDuration") {
      if (problem = secondsProblem(value); problem.empty())
        config.advertDuration = value.get<double>();
    } else if (key == "consentStatus") {
      // 1.0 is refused, being stored as a float. Unsigned values are compared as uint64_t, because
      // 18446744073709551615 read as int64_t would wrap to -1 and pass the range test.
      if (!value.is_number_integer()) {
        problem = "must be an integer, not " + detail::describeJson(value);
      } else if (value.is_number_unsigned()
                     ? value.get<uint64_t>() >
                           static_cast<uint64_t>(std::numeric_limits<int>::max())
                     : (value.get<int64_t>() < std::numeric_limits<int>::min() ||
                        value.get<int64_t>() > std::numeric_limits<int>::max())) {
        problem = "is out of range: " + detail::describeJson(value);
      } else {
        config.consentStatus = value.get<int>();
      }
    } else {
      // Quoted through JSON so that a key with control characters prints safely.
      error = std::string(name) + ": unknown key " + detail::describeJson(json(key)) +
              " (known keys: " + std::string(kKeys) + ")";
      return std::nullopt;
    }
    // Shared exit for bad values of known keys; an empty problem means the branch has stored its
    // value.
    if (!problem.empty()) {
      error = std::string(name) + ": key \"" + key + "\": " + problem;
      return std::nullopt;
    }
  }
  return config;
}

std::optional<SdkConfig> SdkConfig::load(const std::string& path, std::string& error) {
  std::string text;
  if (!detail::readConfigFile(path, kMaxFileBytes, text, error)) return std::nullopt;
  return parse(text, error, path);
}

}  // namespace engine
