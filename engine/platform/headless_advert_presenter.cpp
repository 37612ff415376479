// SPDX-License-Identifier: MIT
#include "engine/platform/headless_advert_presenter.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace engine {

// Simulates adverts and dialogs by storing each request and completing it from update().
// Interstitials and rewarded adverts share the single _advert slot, so a show made while it is
// taken is answered at once and never stored. Dialogs queue up in _dialogs without limit, and
// update() answers them before it checks whether the advert has ended.
void HeadlessAdvertPresenter::showInterstitial(const std::string& location, double duration,
                                               Closed onClosed) {
  if (_advert) {
    Log::warn("Advert presenter: interstitial at {} asked for while another advert shows; closed",
              location);
    if (onClosed) onClosed();
    return;
  }
  Log::info("Advert: interstitial at {} for {:.2f} s", location, duration);
  Advert a;
  a.location = location;
  a.endsAt = Time::unscaledTime() + duration;
  a.onClosed = std::move(onClosed);
  _advert = std::move(a);
}

void HeadlessAdvertPresenter::showRewarded(const std::string& location, double duration,
                                           Finished onFinished) {
  if (_advert) {
    Log::warn(
        "Advert presenter: rewarded advert at {} asked for while another advert shows; "
        "closed",
        location);
    // A refused rewarded advert reports false, so no reward is given for it.
    if (onFinished) onFinished(false);
    return;
  }
  bool watched = _outcome == RewardedOutcome::Watched;
  Log::info("Advert: rewarded at {} for {:.2f} s (the player {})", location, duration,
            watched ? "watches it to the end" : "leaves half-way");
  Advert a;
  a.location = location;
  a.rewarded = true;
  a.watched = watched;
  // With a duration of 30 asked for at time 100, a watched advert ends at 130 and one left
  // half-way at 115.
  a.endsAt = Time::unscaledTime() + (watched ? duration : duration / 2);
  a.onFinished = std::move(onFinished);
  _advert = std::move(a);
}

void HeadlessAdvertPresenter::showDialog(const std::string& title, const std::string& text,
                                         std::vector<std::string> buttons, Answered onAnswered) {
  Log::info("Dialog: {}: {} [{}]", title, text, fmt::join(buttons, " | "));
  // Only the number of buttons is kept, since update() needs it just to check the range of the
  // answer.
  _dialogs.push_back({title, static_cast<int>(buttons.size()), std::move(onAnswered)});
}

void HeadlessAdvertPresenter::showBanner(bool visible) {
  if (visible != _bannerVisible) Log::info("Advert: banner {}", visible ? "shown" : "hidden");
  _bannerVisible = visible;
}

void HeadlessAdvertPresenter::update() {
  if (!_dialogs.empty()) {
    // Answer the ones pending now; a callback that opens another dialog waits a frame.
    std::vector<Dialog> due = std::move(_dialogs);
    // The standard leaves a moved-from vector in an unspecified state, so it is emptied explicitly
    // before callbacks add to it.
    _dialogs.clear();
    for (Dialog& d : due) {
      // With two buttons, 0 and 1 pass and 2 becomes -1. The answer is read afresh for each
      // dialog, so a callback that calls setDialogAnswer() changes the ones after it.
      int answer = _dialogAnswer >= 0 && _dialogAnswer < d.buttonCount ? _dialogAnswer : -1;
      if (d.onAnswered) d.onAnswered(answer);
    }
  }
  if (_advert && Time::unscaledTime() + kAdvertTimeTolerance >= _advert->endsAt) {
    // Clear first: the callback may ask for the next advert straight away.
    Advert a = std::move(*_advert);
    _advert.reset();
    Log::info("Advert: {} at {} {}", a.rewarded ? "rewarded" : "interstitial", a.location,
              a.rewarded ? (a.watched ? "watched" : "closed early") : "closed");
    if (a.rewarded) {
      if (a.onFinished) a.onFinished(a.watched);
    } else if (a.onClosed) {
      a.onClosed();
    }
  }
}

}  // namespace engine
