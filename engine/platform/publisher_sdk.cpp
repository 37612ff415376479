// SPDX-License-Identifier: MIT
#include "engine/platform/publisher_sdk.hpp"

#include <utility>

#include "engine/core/event_log.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {

// What game code talks to before the program sets an SDK (tools, tests of other parts):
// it accepts everything and never has an advert.
class NullPublisherSdk final : public PublisherSdk {
 protected:
  void onSetup() override {}
  void onShowBanner() override {}
  void onHideBanner() override {}
  bool interstitialReady() override { return false; }
  // Still calls done, as presentInterstitial() must, although interstitialReady() returning false
  // keeps showInterstitial() from getting here.
  void presentInterstitial(const std::string&, ClosedCallback done) override { done(); }
  bool rewardedReady() override { return false; }
  void presentRewarded(const std::string&, FinishedCallback done) override { done(false); }
  void onRateUsPopup() override {}
  void onRateUsButton() override {}
  void onPrivacySettings() override {}
  // Neither 1 nor 2, so it reads as no choice on record.
  int readConsentStatus() override { return 0; }
  void onLevelUp(int, const Parameters&) override {}
  void onMissionStarted(int, const Parameters&) override {}
  void onMissionFailed(const Parameters&) override {}
  void onMissionComplete(const Parameters&) override {}
};

// Not owned: an SDK that is set here must be replaced or unset before it is destroyed, or
// current() would return a dangling reference.
PublisherSdk* g_current = nullptr;

// Merges the extra fields into one line beside "call"; a field that was itself named "call" would
// replace it.
void writeCall(std::string_view call, Json fields = Json::object()) {
  Json line = {{"call", call}};
  for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  EventLog::write("publisher", line);
}

void writeShow(std::string_view call, const std::string& location, AdvertResult result) {
  writeCall(call, {{"location", location}, {"result", advertResultName(result)}});
}

}  // namespace

std::string_view advertResultName(AdvertResult result) {
  switch (result) {
    case AdvertResult::NotReady:
      return "notReady";
    case AdvertResult::Shown:
      return "shown";
    case AdvertResult::Closed:
      return "closed";
    case AdvertResult::Watched:
      return "watched";
  }
  // Reached only by a value outside the enumerators.
  return "notReady";
}

// The line is written before the hook runs, so whatever the hook logs follows it. The other logged
// operations keep this order.
void PublisherSdk::setup() {
  writeCall("setup");
  onSetup();
}

void PublisherSdk::showBanner() {
  writeCall("showBanner");
  onShowBanner();
}

void PublisherSdk::hideBanner() {
  writeCall("hideBanner");
  onHideBanner();
}

// Readiness queries go straight to the hook and write no event line, as does consentStatus().
bool PublisherSdk::isInterstitialReady() { return interstitialReady(); }

// Leaves one "notReady" line when nothing is ready; otherwise a "shown" line, then a "closed" line
// once the implementation calls back.
void PublisherSdk::showInterstitial(const std::string& location, ClosedCallback onClosed) {
  if (!interstitialReady()) {
    writeShow("showInterstitial", location, AdvertResult::NotReady);
    // The implementation hears of the refusal before the caller does, so its own bookkeeping is
    // done if onClosed starts another show.
    onAdvertNotReady(AdvertKind::Interstitial, location);
    if (onClosed) onClosed();
    return;
  }
  // Written before presenting, because the implementation may call back from inside
  // presentInterstitial(); "shown" must still come before "closed".
  writeShow("showInterstitial", location, AdvertResult::Shown);
  // Copying a std::function copies its captures, so a plain bool would be separate in each copy.
  // The shared one lets all copies see that the end was reported.
  auto fired = std::make_shared<bool>(false);
  // The location is captured by value because the callback may run long after this call has
  // returned and the caller's string is gone.
  presentInterstitial(location, [fired, location, cb = std::move(onClosed)]() {
    if (*fired) {
      Log::warn("Publisher SDK: the interstitial at {} reported its end twice; ignored", location);
      return;
    }
    *fired = true;
    // The flag is already set here, so a second report made from inside cb is ignored too.
    writeShow("showInterstitial", location, AdvertResult::Closed);
    if (cb) cb();
  });
}

bool PublisherSdk::isRewardedReady() { return rewardedReady(); }

// Follows the same steps as showInterstitial(), with the outcome passed through: true is logged as
// "watched", false as "closed", and a show that finds nothing ready gives false.
void PublisherSdk::showRewarded(const std::string& location, FinishedCallback onFinished) {
  if (!rewardedReady()) {
    writeShow("showRewarded", location, AdvertResult::NotReady);
    onAdvertNotReady(AdvertKind::Rewarded, location);
    if (onFinished) onFinished(false);
    return;
  }
  writeShow("showRewarded", location, AdvertResult::Shown);
  auto fired = std::make_shared<bool>(false);
  presentRewarded(location, [fired, location, cb = std::move(onFinished)](bool watched) {
    if (*fired) {
      Log::warn("Publisher SDK: the rewarded advert at {} reported its end twice; ignored",
                location);
      return;
    }
    *fired = true;
    writeShow("showRewarded", location, watched ? AdvertResult::Watched : AdvertResult::Closed);
    if (cb) cb(watched);
  });
}

void PublisherSdk::rateUsPopup() {
  writeCall("rateUsPopup");
  onRateUsPopup();
}

void PublisherSdk::rateUsButton() {
  writeCall("rateUsButton");
  onRateUsButton();
}

void PublisherSdk::privacySettings() {
  writeCall("privacySettings");
  onPrivacySettings();
}

int PublisherSdk::consentStatus() { return readConsentStatus(); }

void PublisherSdk::levelUp(int level, const Parameters& parameters) {
  // Only the level goes into the event line; the parameters reach the hook alone. The mission
  // events treat their parameters the same way.
  writeCall("levelUp", {{"level", level}});
  onLevelUp(level, parameters);
}

void PublisherSdk::missionStarted(int level, const Parameters& parameters) {
  writeCall("missionStarted", {{"level", level}});
  onMissionStarted(level, parameters);
}

void PublisherSdk::missionFailed(const Parameters& parameters) {
  writeCall("missionFailed");
  onMissionFailed(parameters);
}

void PublisherSdk::missionComplete(const Parameters& parameters) {
  writeCall("missionComplete");
  onMissionComplete(parameters);
}

PublisherSdk& PublisherSdk::current() {
  static NullPublisherSdk fallback;
  return g_current ? *g_current : fallback;
}

PublisherSdk* PublisherSdk::currentOverride() { return g_current; }

void PublisherSdk::setCurrent(PublisherSdk* sdk) { g_current = sdk; }

}  // namespace engine
