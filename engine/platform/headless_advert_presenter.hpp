// SPDX-License-Identifier: MIT
// A presenter without a screen: adverts end by themselves after their time, as if a player
// sat through them; every advert and dialog is written to the log.
#pragma once

#include <optional>

#include "engine/platform/advert_presenter.hpp"
#include "engine/platform/sdk_config.hpp"

namespace engine {

// Times are Time::unscaledTime(), so a headless run ends its adverts on the same frame
// every time. An interstitial closes after its duration. A rewarded advert with the
// outcome Watched finishes with true after its duration; with Closed the simulated player
// leaves it half-way and it finishes with false. Dialogs are answered on the next update
// with dialogAnswer() (-1, dismissed, unless set).
class HeadlessAdvertPresenter final : public AdvertPresenter {
 public:
  explicit HeadlessAdvertPresenter(RewardedOutcome outcome = RewardedOutcome::Watched)
      : _outcome(outcome) {}

  void showInterstitial(const std::string& location, double duration, Closed onClosed) override;
  void showRewarded(const std::string& location, double duration, Finished onFinished) override;
  void showDialog(const std::string& title, const std::string& text,
                  std::vector<std::string> buttons, Answered onAnswered) override;
  void showBanner(bool visible) override;
  void update() override;

  bool bannerVisible() const { return _bannerVisible; }
  bool advertShowing() const { return _advert.has_value(); }
  int dialogAnswer() const { return _dialogAnswer; }
  void setDialogAnswer(int button) { _dialogAnswer = button; }

 private:
  struct Advert {
    std::string location;
    double endsAt = 0;
    bool rewarded = false;
    bool watched = false;
    Closed onClosed;
    Finished onFinished;
  };
  struct Dialog {
    std::string title;
    int buttonCount = 0;
    Answered onAnswered;
  };

  RewardedOutcome _outcome;
  std::optional<Advert> _advert;
  std::vector<Dialog> _dialogs;
  int _dialogAnswer = -1;
  bool _bannerVisible = false;
};

}  // namespace engine
