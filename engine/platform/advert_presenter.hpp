// SPDX-License-Identifier: MIT
// What puts the simulated SDK's adverts and dialogs in front of the player: an overlay
// on screen, a headless stand-in that lets time pass, or a test's recorder.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Sums of frame times fall short of round numbers (sixty frames of 1/60 s add up to just
// under 1 s), so a deadline counts as reached within this many seconds.
inline constexpr double kAdvertTimeTolerance = 1e-6;

// The SDK shows at most one advert at a time and waits for its callback before the next.
// Each callback must run exactly once (a presenter destroyed mid-advert may drop it).
class AdvertPresenter {
 public:
  using Closed = std::function<void()>;
  using Finished = std::function<void(bool watched)>;
  // The index of the chosen button, or -1 when the dialog was dismissed without one.
  using Answered = std::function<void(int button)>;

  AdvertPresenter() = default;
  virtual ~AdvertPresenter() = default;
  AdvertPresenter(const AdvertPresenter&) = delete;
  AdvertPresenter& operator=(const AdvertPresenter&) = delete;

  // `duration`: seconds of unscaled time before the player may close it.
  virtual void showInterstitial(const std::string& location, double duration, Closed onClosed) = 0;
  // `duration`: seconds of unscaled time the player must watch to earn the reward;
  // closing earlier finishes with false.
  virtual void showRewarded(const std::string& location, double duration, Finished onFinished) = 0;
  virtual void showDialog(const std::string& title, const std::string& text,
                          std::vector<std::string> buttons, Answered onAnswered) = 0;
  virtual void showBanner(bool visible) = 0;
  // Once a frame, through the SDK's update.
  virtual void update() {}
};

}  // namespace engine
