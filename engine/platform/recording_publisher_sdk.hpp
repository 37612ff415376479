// SPDX-License-Identifier: MIT
// A publisher SDK for tests: keeps every call in order, with readiness and advert outcomes
// set by the test.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/publisher_sdk.hpp"

namespace engine {

class RecordingPublisherSdk final : public PublisherSdk {
 public:
  // Immediate: a shown advert ends inside the show call, with the scripted outcome.
  // Held: it stays pending until the test calls finishPending (or closeInterstitial /
  // finishRewarded).
  enum class Completion { Immediate, Held };

  struct Call {
    std::string call;          // the event log's `call` names
    std::string location;      // shows
    std::optional<int> level;  // levelUp, missionStarted
    Parameters parameters;     // level events
    // Shows: "notReady", "shown" while pending, then "closed" or "watched".
    std::string result;
  };

  const std::vector<Call>& calls() const { return _calls; }
  // The `call` names in order, for comparing a whole sequence at once.
  std::vector<std::string> callNames() const;
  void clear() { _calls.clear(); }

  void setInterstitialReady(bool ready);
  // Asked afresh at every readiness check (e.g. "ready from the fifth check on").
  void setInterstitialReadyWhen(std::function<bool()> ready) {
    _interstitialReady = std::move(ready);
  }
  void setRewardedReady(bool ready);
  void setRewardedReadyWhen(std::function<bool()> ready) { _rewardedReady = std::move(ready); }
  void setRewardedWatched(bool watched) { _rewardedWatched = watched; }
  void setCompletion(Completion completion) { _completion = completion; }
  void setConsentStatus(int status) { _consentStatus = status; }

  // Readiness asked by the game through isInterstitialReady / isRewardedReady (the check
  // each show makes for itself is not counted).
  int interstitialReadyChecks() const { return _interstitialHookCalls - _interstitialShows; }
  int rewardedReadyChecks() const { return _rewardedHookCalls - _rewardedShows; }

  bool advertPending() const { return _pendingClosed || _pendingFinished; }
  // End the held advert: the interstitial closes; the rewarded one ends with the scripted
  // outcome (finishPending) or the given one. False when no advert of that kind is held.
  bool finishPending();
  bool closeInterstitial();
  bool finishRewarded(bool watched);

 protected:
  void onSetup() override { record("setup"); }
  void onShowBanner() override { record("showBanner"); }
  void onHideBanner() override { record("hideBanner"); }
  bool interstitialReady() override;
  void presentInterstitial(const std::string& location, ClosedCallback done) override;
  bool rewardedReady() override;
  void presentRewarded(const std::string& location, FinishedCallback done) override;
  void onAdvertNotReady(AdvertKind kind, const std::string& location) override;
  void onRateUsPopup() override { record("rateUsPopup"); }
  void onRateUsButton() override { record("rateUsButton"); }
  void onPrivacySettings() override { record("privacySettings"); }
  int readConsentStatus() override { return _consentStatus; }
  void onLevelUp(int level, const Parameters& p) override { record("levelUp", {}, level, p); }
  void onMissionStarted(int level, const Parameters& p) override {
    record("missionStarted", {}, level, p);
  }
  void onMissionFailed(const Parameters& p) override { record("missionFailed", {}, {}, p); }
  void onMissionComplete(const Parameters& p) override { record("missionComplete", {}, {}, p); }

 private:
  void record(std::string call, std::string location = {}, std::optional<int> level = {},
              Parameters parameters = {}, std::string result = {});

  std::vector<Call> _calls;
  std::function<bool()> _interstitialReady = [] { return true; };
  std::function<bool()> _rewardedReady = [] { return true; };
  bool _rewardedWatched = true;
  Completion _completion = Completion::Immediate;
  int _consentStatus = 1;
  int _interstitialHookCalls = 0;
  int _interstitialShows = 0;
  int _rewardedHookCalls = 0;
  int _rewardedShows = 0;
  size_t _pendingCall = 0;  // index in _calls of the held advert
  ClosedCallback _pendingClosed;
  FinishedCallback _pendingFinished;
};

}  // namespace engine
