// SPDX-License-Identifier: MIT
// The publisher SDK on a desktop: a simulation the player can see, with adverts that become
// ready after configured delays and are shown through an AdvertPresenter.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/platform/advert_presenter.hpp"
#include "engine/platform/publisher_sdk.hpp"
#include "engine/platform/sdk_config.hpp"

namespace engine {

// Readiness: nothing is ready before setup(). An interstitial (a rewarded advert) is ready
// interstitialReadyAfter (rewardedReadyAfter) seconds of unscaled time after setup(), and
// again that long after the previous one of its kind closed, as a real SDK reloads; null
// delays mean never. While any advert is on screen nothing else is ready.
// The banner shows while it is requested and the SDK is set up.
// The rate-us popup is not offered again once the player chose to rate; the button always
// asks. The privacy dialog sets the consent status: personalised 2, non-personalised 1.
// Level events have no effect beyond the event-log line every SDK writes.
class DesktopPublisherSdk final : public PublisherSdk {
 public:
  // A null presenter: a HeadlessAdvertPresenter with the configured rewarded outcome.
  explicit DesktopPublisherSdk(SdkConfig config = {},
                               std::unique_ptr<AdvertPresenter> presenter = nullptr);
  // An advert still on screen is dropped without its callback: at destruction the game
  // that would receive it is going away too.
  ~DesktopPublisherSdk() override;

  // Ends an advert on screen as closed (not watched) first, so its callback still runs
  // once; the new presenter gets the banner's state.
  void setPresenter(std::unique_ptr<AdvertPresenter> presenter);
  AdvertPresenter& presenter() { return *_presenter; }
  const SdkConfig& config() const { return _config; }
  // The rate-us dialog's question and line (the game names itself in them).
  void setRateUsText(std::string title, std::string message) {
    _rateUsTitle = std::move(title);
    _rateUsMessage = std::move(message);
  }

  bool isSetUp() const { return _setUp; }
  bool advertShowing() const { return _showing != Showing::None; }
  bool bannerVisible() const { return _setUp && _bannerRequested; }
  bool playerRated() const { return _playerRated; }

  void update() override;

 protected:
  void onSetup() override;
  void onShowBanner() override;
  void onHideBanner() override;
  bool interstitialReady() override;
  void presentInterstitial(const std::string& location, ClosedCallback done) override;
  bool rewardedReady() override;
  void presentRewarded(const std::string& location, FinishedCallback done) override;
  void onRateUsPopup() override;
  void onRateUsButton() override;
  void onPrivacySettings() override;
  int readConsentStatus() override { return _consentStatus; }
  void onLevelUp(int, const Parameters&) override {}
  void onMissionStarted(int, const Parameters&) override {}
  void onMissionFailed(const Parameters&) override {}
  void onMissionComplete(const Parameters&) override {}

 private:
  enum class Showing { None, Interstitial, Rewarded };

  bool readyAt(const std::optional<double>& at) const;
  void finishAdvert(uint64_t show, bool watched);
  void showRateDialog();
  void updateBanner();

  SdkConfig _config;
  std::string _rateUsTitle = "Enjoying the game?";
  std::string _rateUsMessage = "Tell other players what you think of it.";
  std::unique_ptr<AdvertPresenter> _presenter;
  bool _setUp = false;
  std::optional<double> _interstitialReadyAt;
  std::optional<double> _rewardedReadyAt;
  Showing _showing = Showing::None;
  // Numbers each show, so a callback from a replaced presenter cannot end a later advert.
  uint64_t _show = 0;
  ClosedCallback _pendingClosed;
  FinishedCallback _pendingFinished;
  int _consentStatus;
  bool _bannerRequested = false;
  bool _playerRated = false;
  bool _dialogOpen = false;
};

}  // namespace engine
