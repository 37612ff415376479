// SPDX-License-Identifier: MIT
// The simulated advertising SDK's adverts and dialogs drawn over the game with the
// interface toolkit: an interstitial whose close button appears after its wait, a rewarded
// advert that pays only when watched to its end, rate-us and privacy dialogs with their
// buttons, and a banner strip along the bottom of the screen.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/platform/advert_presenter.hpp"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game {

class AdvertOverlay final : public engine::AdvertPresenter {
 public:
  // Above every menu.
  static constexpr int kSortingOrder = 1000;

  AdvertOverlay() = default;
  ~AdvertOverlay() override;

  void showInterstitial(const std::string& location, double duration, Closed onClosed) override;
  void showRewarded(const std::string& location, double duration, Finished onFinished) override;
  void showDialog(const std::string& title, const std::string& text,
                  std::vector<std::string> buttons, Answered onAnswered) override;
  void showBanner(bool visible) override;
  void update() override;

  // What is on screen, for the tests and tools that drive the overlay.
  bool advertShowing() const { return _advert.has_value(); }
  bool dialogShowing() const { return _dialog.has_value(); }
  bool bannerVisible() const;
  // The advert's close button; an interstitial's stays hidden until its wait is over.
  engine::Button* closeButton() const;
  bool closeAvailable() const;
  // A rewarded advert watched to its end: closing it now pays.
  bool rewardEarned() const { return _advert && _advert->rewarded && _advert->complete; }
  // The dialog's answer buttons in order, and its dismiss button.
  std::vector<engine::Button*> dialogButtons() const;
  engine::Button* dialogDismissButton() const;
  engine::GameObject* root() const { return _root.get(); }
  // The countdown or status line of the advert on screen ("" without one).
  std::string advertStatus() const;

 private:
  struct Advert {
    std::string location;
    double startedAt = 0;
    double duration = 0;
    bool rewarded = false;
    bool complete = false;
    Closed onClosed;
    Finished onFinished;
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Button> close;
    engine::Ref<engine::Text> closeLabel;
    engine::Ref<engine::Text> status;
    engine::Ref<engine::Image> progress;
    // The panel's objects may outlive the overlay (their destroy waits for the frame's
    // end): the clicks are cut when the advert or the overlay goes.
    engine::ScopedConnection closeClick;
  };
  struct DialogRequest {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    Answered onAnswered;
  };
  struct Dialog {
    Answered onAnswered;
    engine::Ref<engine::GameObject> panel;
    std::vector<engine::Ref<engine::Button>> buttons;
    engine::Ref<engine::Button> dismiss;
    std::vector<engine::ScopedConnection> clicks;
  };

  engine::GameObject* ensureRoot();
  void buildAdvertPanel(Advert& advert);
  void refreshAdvert();
  void closeAdvert();
  void openDialog(DialogRequest request);
  void answerDialog(int button);

  engine::Ref<engine::GameObject> _root;
  engine::Ref<engine::GameObject> _banner;
  bool _bannerWanted = false;
  std::optional<Advert> _advert;
  std::optional<Dialog> _dialog;
  // Dialogs asked for while one is open wait their turn, so each gets its answer.
  std::vector<DialogRequest> _pendingDialogs;
};

}  // namespace game
