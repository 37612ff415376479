// SPDX-License-Identifier: MIT
#include "engine/platform/recording_publisher_sdk.hpp"

#include <utility>

namespace engine {

// Records calls in order and acts as an advert SDK under a test's control. A show that finds an
// advert ready adds a "shown" entry to _calls and parks its callback; ending the advert rewrites
// that same entry's result and runs the callback. Completion::Immediate does both within the show
// call, otherwise the advert waits for finishPending() or the method for its kind.
std::vector<std::string> RecordingPublisherSdk::callNames() const {
  std::vector<std::string> names;
  for (const Call& c : _calls) names.push_back(c.call);
  return names;
}

void RecordingPublisherSdk::setInterstitialReady(bool ready) {
  _interstitialReady = [ready] { return ready; };
}

void RecordingPublisherSdk::setRewardedReady(bool ready) {
  _rewardedReady = [ready] { return ready; };
}

void RecordingPublisherSdk::record(std::string call, std::string location, std::optional<int> level,
                                   Parameters parameters, std::string result) {
  _calls.push_back(
      {std::move(call), std::move(location), level, std::move(parameters), std::move(result)});
}

bool RecordingPublisherSdk::interstitialReady() {
  // Counts every query, including the one made by the show itself: isInterstitialReady() followed
  // by showInterstitial() adds two.
  ++_interstitialHookCalls;
  // The readiness function is not asked while an advert is pending, and an empty one counts as not
  // ready.
  return !advertPending() && _interstitialReady && _interstitialReady();
}

bool RecordingPublisherSdk::rewardedReady() {
  ++_rewardedHookCalls;
  return !advertPending() && _rewardedReady && _rewardedReady();
}

void RecordingPublisherSdk::onAdvertNotReady(AdvertKind kind, const std::string& location) {
  bool inter = kind == AdvertKind::Interstitial;
  // Refused shows never reach the present hooks, so they are counted and recorded here.
  ++(inter ? _interstitialShows : _rewardedShows);
  record(inter ? "showInterstitial" : "showRewarded", location, {}, {}, "notReady");
}

void RecordingPublisherSdk::presentInterstitial(const std::string& location, ClosedCallback done) {
  ++_interstitialShows;
  record("showInterstitial", location, {}, {}, "shown");
  // An index stays valid when later calls make the vector reallocate; a pointer to the entry would
  // not.
  _pendingCall = _calls.size() - 1;
  _pendingClosed = std::move(done);
  // Must follow the storing of done, since closeInterstitial() does nothing while the slot is
  // empty.
  if (_completion == Completion::Immediate) closeInterstitial();
}

void RecordingPublisherSdk::presentRewarded(const std::string& location, FinishedCallback done) {
  ++_rewardedShows;
  record("showRewarded", location, {}, {}, "shown");
  _pendingCall = _calls.size() - 1;
  _pendingFinished = std::move(done);
  if (_completion == Completion::Immediate) finishRewarded(_rewardedWatched);
}

bool RecordingPublisherSdk::finishPending() {
  if (_pendingClosed) return closeInterstitial();
  if (_pendingFinished) return finishRewarded(_rewardedWatched);
  return false;
}

bool RecordingPublisherSdk::closeInterstitial() {
  if (!_pendingClosed) return false;
  // Set before the callback runs, because the callback may show another advert and move
  // _pendingCall to a new entry.
  _calls[_pendingCall].result = "closed";
  ClosedCallback cb = std::exchange(_pendingClosed, nullptr);
  cb();
  return true;
}

bool RecordingPublisherSdk::finishRewarded(bool watched) {
  if (!_pendingFinished) return false;
  _calls[_pendingCall].result = watched ? "watched" : "closed";
  FinishedCallback cb = std::exchange(_pendingFinished, nullptr);
  cb(watched);
  return true;
}

}  // namespace engine
