// SPDX-License-Identifier: MIT
// A presenter for tests: keeps what it was asked to show and lets the test decide when and
// how each advert and dialog ends.
#pragma once

#include <optional>

#include "engine/platform/advert_presenter.hpp"

namespace engine {

class RecordingAdvertPresenter final : public AdvertPresenter {
 public:
  enum class Kind { Interstitial, Rewarded, Dialog };
  struct Shown {
    Kind kind;
    std::string location;  // adverts
    double duration = 0;   // adverts
    std::string title;     // dialogs
    std::string text;
    std::vector<std::string> buttons;
  };

  void showInterstitial(const std::string& location, double duration, Closed onClosed) override;
  void showRewarded(const std::string& location, double duration, Finished onFinished) override;
  void showDialog(const std::string& title, const std::string& text,
                  std::vector<std::string> buttons, Answered onAnswered) override;
  void showBanner(bool visible) override { _bannerVisible = visible; }

  // Everything shown, in order.
  const std::vector<Shown>& shown() const { return _shown; }
  bool bannerVisible() const { return _bannerVisible; }
  bool advertPending() const { return _onClosed || _onFinished; }
  bool dialogPending() const { return static_cast<bool>(_onAnswered); }

  // End the pending advert or dialog; false when there is none of that kind.
  bool closeInterstitial();
  bool finishRewarded(bool watched);
  bool answerDialog(int button);

 private:
  std::vector<Shown> _shown;
  bool _bannerVisible = false;
  Closed _onClosed;
  Finished _onFinished;
  Answered _onAnswered;
};

}  // namespace engine
