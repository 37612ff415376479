// SPDX-License-Identifier: MIT
#include "engine/platform/recording_advert_presenter.hpp"

#include <utility>

namespace engine {

// Lists each advert and dialog in _shown and holds its callback until the test ends it. Each kind
// has one callback slot, so an advert and a dialog can be pending together, while another show of
// the same kind replaces the callback held. Ending one empties its slot but leaves its entry in
// _shown.
void RecordingAdvertPresenter::showInterstitial(const std::string& location, double duration,
                                                Closed onClosed) {
  _shown.push_back({Kind::Interstitial, location, duration, {}, {}, {}});
  _onClosed = std::move(onClosed);
}

void RecordingAdvertPresenter::showRewarded(const std::string& location, double duration,
                                            Finished onFinished) {
  _shown.push_back({Kind::Rewarded, location, duration, {}, {}, {}});
  _onFinished = std::move(onFinished);
}

void RecordingAdvertPresenter::showDialog(const std::string& title, const std::string& text,
                                          std::vector<std::string> buttons, Answered onAnswered) {
  _shown.push_back({Kind::Dialog, {}, 0, title, text, std::move(buttons)});
  _onAnswered = std::move(onAnswered);
}

// Each takes the callback out before calling it, so that the callback may show the next.
bool RecordingAdvertPresenter::closeInterstitial() {
  if (!_onClosed) return false;
  // Exchanging with nullptr surely empties the slot, which a plain move does not promise, so
  // advertPending() is already false inside the callback.
  Closed cb = std::exchange(_onClosed, nullptr);
  cb();
  return true;
}

bool RecordingAdvertPresenter::finishRewarded(bool watched) {
  if (!_onFinished) return false;
  Finished cb = std::exchange(_onFinished, nullptr);
  cb(watched);
  return true;
}

bool RecordingAdvertPresenter::answerDialog(int button) {
  if (!_onAnswered) return false;
  Answered cb = std::exchange(_onAnswered, nullptr);
  // The button is passed on unchecked, so a test can send -1 for a dismissed dialog.
  cb(button);
  return true;
}

}  // namespace engine
