// SPDX-License-Identifier: MIT
// How the desktop publisher SDK simulates its adverts (the --sdk-config file).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class RewardedOutcome { Watched, Closed };

// A JSON object, every key optional:
//   {"interstitialReadyAfter": 1, "rewardedReadyAfter": 1, "rewardedOutcome": "watched",
//    "advertDuration": 2, "consentStatus": 1}
// The defaults make the game pleasant to play: adverts soon ready, short, and paying.
struct SdkConfig {
  // Seconds of unscaled time after set-up, and after each advert of the kind has closed,
  // until the next one is ready; none: never ready.
  std::optional<double> interstitialReadyAfter = 1.0;
  std::optional<double> rewardedReadyAfter = 1.0;
  // How the simulated player ends a rewarded advert.
  RewardedOutcome rewardedOutcome = RewardedOutcome::Watched;
  // Seconds an advert stays on screen.
  double advertDuration = 2.0;
  int consentStatus = 1;

  // Longest delay or duration accepted, so that a typo cannot hang a run for days.
  static constexpr double kMaxSeconds = 3600.0;
  static constexpr size_t kMaxFileBytes = 64 * 1024;

  // `name` is the file name used in messages. On failure: none, and `error` says which
  // file and key is wrong and why.
  static std::optional<SdkConfig> parse(std::string_view text, std::string& error,
                                        std::string_view name = "sdk config");
  static std::optional<SdkConfig> load(const std::string& path, std::string& error);
};

std::string_view rewardedOutcomeName(RewardedOutcome outcome);

}  // namespace engine
