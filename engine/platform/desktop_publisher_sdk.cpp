// SPDX-License-Identifier: MIT
#include "engine/platform/desktop_publisher_sdk.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/headless_advert_presenter.hpp"

namespace engine {

namespace {

// Simulates adverts, the banner and two dialogs, and leaves showing them to a presenter. Set-up
// stamps a ready time for each advert kind; presenting clears that time, stores the game's
// callback and starts a numbered show; finishAdvert ends the show, stamps the next ready time and
// runs the callback. Times are unscaled seconds, and an empty one means never ready: a delay of 5
// at time 12 gives 17.
std::optional<double> after(const std::optional<double>& delay) {
  if (!delay) return std::nullopt;
  return Time::unscaledTime() + *delay;
}

}  // namespace

// _config is declared before _consentStatus, so it is filled by the time the status is read from
// it; the `config` parameter has been moved from by then.
DesktopPublisherSdk::DesktopPublisherSdk(SdkConfig config,
                                         std::unique_ptr<AdvertPresenter> presenter)
    : _config(std::move(config)),
      _presenter(std::move(presenter)),
      _consentStatus(_config.consentStatus) {
  if (!_presenter) _presenter = std::make_unique<HeadlessAdvertPresenter>(_config.rewardedOutcome);
}

DesktopPublisherSdk::~DesktopPublisherSdk() = default;

void DesktopPublisherSdk::setPresenter(std::unique_ptr<AdvertPresenter> presenter) {
  if (!presenter) {
    Log::warn("Publisher SDK: no presenter given; keeping the current one");
    return;
  }
  if (_showing != Showing::None) finishAdvert(_show, false);
  // The old presenter may still hold callbacks of the advert just ended; _show guards them.
  _presenter = std::move(presenter);
  // The replaced presenter may never answer its dialog, and a flag left true would block both
  // dialogs from then on.
  _dialogOpen = false;
  _presenter->showBanner(bannerVisible());
}

void DesktopPublisherSdk::update() { _presenter->update(); }

void DesktopPublisherSdk::onSetup() {
  // A second set-up would push both ready times back, so it changes nothing.
  if (_setUp) {
    Log::warn("Publisher SDK: set-up called again; ignored");
    return;
  }
  _setUp = true;
  _interstitialReadyAt = after(_config.interstitialReadyAfter);
  _rewardedReadyAt = after(_config.rewardedReadyAfter);
  // A banner requested before set-up appears now, since bannerVisible() needs both flags.
  updateBanner();
}

void DesktopPublisherSdk::onShowBanner() {
  _bannerRequested = true;
  updateBanner();
}

void DesktopPublisherSdk::onHideBanner() {
  _bannerRequested = false;
  updateBanner();
}

void DesktopPublisherSdk::updateBanner() { _presenter->showBanner(bannerVisible()); }

bool DesktopPublisherSdk::readyAt(const std::optional<double>& at) const {
  // An advert of either kind on screen blocks both kinds, and an empty time is never ready.
  return _setUp && _showing == Showing::None && at &&
         Time::unscaledTime() + kAdvertTimeTolerance >= *at;
}

bool DesktopPublisherSdk::interstitialReady() { return readyAt(_interstitialReadyAt); }

bool DesktopPublisherSdk::rewardedReady() { return readyAt(_rewardedReadyAt); }

void DesktopPublisherSdk::presentInterstitial(const std::string& location, ClosedCallback done) {
  _showing = Showing::Interstitial;
  _interstitialReadyAt.reset();  // this one is used up; the next loads when it closes
  _pendingClosed = std::move(done);
  // All state is in place before the presenter is called, so it may even end the advert from
  // inside that call.
  uint64_t show = ++_show;
  _presenter->showInterstitial(location, _config.advertDuration,
                               [this, show]() { finishAdvert(show, false); });
}

void DesktopPublisherSdk::presentRewarded(const std::string& location, FinishedCallback done) {
  _showing = Showing::Rewarded;
  _rewardedReadyAt.reset();
  _pendingFinished = std::move(done);
  uint64_t show = ++_show;
  _presenter->showRewarded(location, _config.advertDuration,
                           [this, show](bool watched) { finishAdvert(show, watched); });
}

void DesktopPublisherSdk::finishAdvert(uint64_t show, bool watched) {
  // Drops late and repeated endings: with _show at 2, a callback numbered 1 fails the first test,
  // and a second one numbered 2 finds _showing at None.
  if (show != _show || _showing == Showing::None) return;
  Showing was = std::exchange(_showing, Showing::None);
  // State first, callback last: the game may ask for the next advert from inside it.
  if (was == Showing::Interstitial) {
    _interstitialReadyAt = after(_config.interstitialReadyAfter);
    // Taken out of the member first, because the callback may present another advert, which stores
    // a new one there.
    ClosedCallback cb = std::exchange(_pendingClosed, nullptr);
    if (cb) cb();
  } else {
    _rewardedReadyAt = after(_config.rewardedReadyAfter);
    FinishedCallback cb = std::exchange(_pendingFinished, nullptr);
    if (cb) cb(watched);
  }
}

void DesktopPublisherSdk::onRateUsPopup() {
  if (_playerRated) {
    Log::info("Publisher SDK: rate-us popup not offered, the player has rated already");
    return;
  }
  showRateDialog();
}

void DesktopPublisherSdk::onRateUsButton() { showRateDialog(); }

void DesktopPublisherSdk::showRateDialog() {
  if (_dialogOpen) return;
  // Set before the call so that an immediate answer can clear it. The privacy dialog shares the
  // flag, so one dialog keeps the other from opening.
  _dialogOpen = true;
  _presenter->showDialog(_rateUsTitle, _rateUsMessage, {"Rate", "Later"}, [this](int button) {
    _dialogOpen = false;
    if (button == 0) _playerRated = true;
    Log::info("Publisher SDK: rate-us answered {}", button == 0 ? "rate" : "later");
  });
}

void DesktopPublisherSdk::onPrivacySettings() {
  if (_dialogOpen) return;
  _dialogOpen = true;
  _presenter->showDialog("Privacy settings", "Choose how the adverts you see are picked.",
                         {"Personalised adverts", "Non-personalised adverts", "Close"},
                         [this](int button) {
                           _dialogOpen = false;
                           // Any other button, including Close, leaves the status as it was.
                           if (button == 0) _consentStatus = 2;
                           if (button == 1) _consentStatus = 1;
                           Log::info("Publisher SDK: consent status {}", _consentStatus);
                         });
}

}  // namespace engine
