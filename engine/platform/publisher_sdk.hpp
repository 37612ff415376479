// SPDX-License-Identifier: MIT
// The publisher's advertising SDK as the game sees it: set-up, banner, interstitial and
// rewarded adverts, rate-us and privacy dialogs, consent status and level events.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// The `result` field of the event log's `publisher` lines for shows:
//   notReady — nothing was ready; the callback ran at once (interstitial: called,
//              rewarded: false), before the show call returned
//   shown    — an advert is on screen; a second line follows when it ends
//   closed   — an interstitial ended, or a rewarded advert was left before its end (false)
//   watched  — a rewarded advert was watched to its end (true: the reward is due)
enum class AdvertResult { NotReady, Shown, Closed, Watched };
std::string_view advertResultName(AdvertResult result);

enum class AdvertKind { Interstitial, Rewarded };

// Every public operation is non-virtual so that each call reaches the event log the same
// way whatever implements it, and so that a completion callback runs exactly once however
// the implementation behaves; implementations fill in the protected hooks. Main thread only.
class PublisherSdk {
 public:
  using Parameters = std::map<std::string, std::string>;
  using ClosedCallback = std::function<void()>;
  using FinishedCallback = std::function<void(bool success)>;

  PublisherSdk() = default;
  virtual ~PublisherSdk() = default;
  PublisherSdk(const PublisherSdk&) = delete;
  PublisherSdk& operator=(const PublisherSdk&) = delete;

  void setup();
  void showBanner();
  void hideBanner();

  bool isInterstitialReady();
  // onClosed runs exactly once: when the advert has closed, or at once when none is ready.
  void showInterstitial(const std::string& location, ClosedCallback onClosed);
  bool isRewardedReady();
  // onFinished runs exactly once: true only when the advert was watched to its end; false
  // when it was left early, or at once when none is ready.
  void showRewarded(const std::string& location, FinishedCallback onFinished);

  // The popup the game offers on its own after some levels; the button is the player's
  // request from the settings panel.
  void rateUsPopup();
  void rateUsButton();
  void privacySettings();
  // 1 and 2 are a consent choice (non-personalised, personalised adverts); other values
  // mean no choice is on record.
  int consentStatus();

  void levelUp(int level, const Parameters& parameters = {});
  void missionStarted(int level, const Parameters& parameters = {});
  void missionFailed(const Parameters& parameters = {});
  void missionComplete(const Parameters& parameters = {});

  // Once a frame, from PlatformModule: lets a simulated SDK advance its adverts.
  virtual void update() {}

  // The SDK game code uses: the one set, or a do-nothing SDK that never has an advert.
  static PublisherSdk& current();
  // Null when none is set. Not owned; null puts the do-nothing SDK back.
  static PublisherSdk* currentOverride();
  static void setCurrent(PublisherSdk* sdk);

 protected:
  virtual void onSetup() = 0;
  virtual void onShowBanner() = 0;
  virtual void onHideBanner() = 0;
  virtual bool interstitialReady() = 0;
  // Called only right after interstitialReady() said true; must end by calling `done`
  // (now or later). Calling it again does nothing.
  virtual void presentInterstitial(const std::string& location, ClosedCallback done) = 0;
  virtual bool rewardedReady() = 0;
  virtual void presentRewarded(const std::string& location, FinishedCallback done) = 0;
  // A show found nothing ready; the base has already answered the caller.
  virtual void onAdvertNotReady(AdvertKind /*kind*/, const std::string& /*location*/) {}
  virtual void onRateUsPopup() = 0;
  virtual void onRateUsButton() = 0;
  virtual void onPrivacySettings() = 0;
  virtual int readConsentStatus() = 0;
  virtual void onLevelUp(int level, const Parameters& parameters) = 0;
  virtual void onMissionStarted(int level, const Parameters& parameters) = 0;
  virtual void onMissionFailed(const Parameters& parameters) = 0;
  virtual void onMissionComplete(const Parameters& parameters) = 0;
};

}  // namespace engine
