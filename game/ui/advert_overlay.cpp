// SPDX-License-Identifier: MIT
#include "game/ui/advert_overlay.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace game {

namespace {

using engine::Color;
using engine::Vector2;

// Draws adverts, dialogs and a banner under one persistent canvas that is built on first use.
// Adverts and dialogs are kept apart: one advert at a time, with a second request refused at once
// through its callback, and one dialog at a time, with later ones queued. Each request becomes a
// state record plus a panel of objects, and the record holds the button connections. Calls to
// update move the advert's countdown on, while taps end in closeAdvert or answerDialog. Both empty
// their slot before running the caller's callback, so that callback can ask for something new.
const Color kScrim{0.02f, 0.03f, 0.08f, 0.82f};
const Color kCard{1, 1, 1, 1};
const Color kInk{0.12f, 0.13f, 0.2f, 1};
const Color kAccent{1.0f, 0.42f, 0.16f, 1};
const Color kGood{0.16f, 0.74f, 0.38f, 1};
const Color kMuted{0.55f, 0.57f, 0.65f, 1};

// Anchors at one point make `size` the real size. Anchors spread over the parent make it a
// difference from the parent's size, so {0, 0} fills the parent and {-60, -60} leaves 30 on each
// side.
engine::RectTransform& rect(engine::Transform& parent, const char* name, Vector2 anchorMin,
                            Vector2 anchorMax, Vector2 position, Vector2 size,
                            Vector2 pivot = {0.5f, 0.5f}) {
  engine::GameObject* o = engine::GameObject::create(name, &parent);
  auto& r = o->addComponent<engine::RectTransform>();
  r.setAnchors(anchorMin, anchorMax);
  r.setPivot(pivot);
  r.setAnchoredPosition(position);
  r.setSizeDelta(size);
  return r;
}

engine::Image& image(engine::RectTransform& r, const Color& color, float corner = 0) {
  auto& i = r.gameObject().addComponent<engine::Image>();
  i.setColor(color);
  if (corner > 0) {
    i.setShape(engine::ImageShape::RoundedRectangle);
    i.setCornerRadius(corner);
  }
  return i;
}

engine::Text& text(engine::RectTransform& r, const std::string& value, float size,
                   const Color& color, bool outline = false) {
  auto& t = r.gameObject().addComponent<engine::Text>();
  t.setText(value);
  t.setFontSize(size);
  t.setColor(color);
  t.setAlignment(engine::TextAnchor::MiddleCenter);
  t.setWrap(true);
  if (outline) {
    t.setOutline(true);
    t.setOutlineColor({0, 0, 0, 0.85f});
    t.setOutlineWidth(4);
  }
  return t;
}

// A full-screen element that catches every tap, so nothing under an advert reacts.
engine::RectTransform& scrim(engine::Transform& parent, const char* name) {
  auto& r = rect(parent, name, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  image(r, kScrim);
  return r;
}

// The corner radius is half the height, which gives round ends: a 130 high button gets 65. The
// height comes from sizeDelta, so `r` needs a fixed height rather than stretched anchors.
engine::Button& button(engine::RectTransform& r, const Color& color, const std::string& label,
                       float fontSize, engine::Text** labelOut = nullptr) {
  image(r, color, r.sizeDelta().y / 2);
  auto& b = r.gameObject().addComponent<engine::Button>();
  auto& l = rect(r.transform(), "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  engine::Text& t = text(l, label, fontSize, {1, 1, 1, 1}, true);
  if (labelOut) *labelOut = &t;
  return b;
}

}  // namespace

// Every panel hangs under the root, so destroying it takes them all. Callbacks still waiting for
// an answer are dropped, not called.
AdvertOverlay::~AdvertOverlay() {
  // The objects belong to the persistent scene; with the engine gone they are gone too.
  if (engine::GameObject* root = _root.get()) engine::destroyImmediate(root);
}

// Creates the canvas when there is none, including when an earlier root has been destroyed, so
// callers ask for it each time instead of keeping the pointer.
engine::GameObject* AdvertOverlay::ensureRoot() {
  if (engine::GameObject* root = _root.get()) return root;
  engine::GameObject* root = engine::GameObject::create("AdvertOverlay");
  auto& canvas = root->addComponent<engine::Canvas>();
  canvas.setSortingOrder(kSortingOrder);
  engine::dontDestroyOnLoad(root);
  _root = root;

  auto& strip = rect(root->transform(), "Banner", {0, 0}, {1, 0}, {0, 0}, {0, 150}, {0.5f, 0});
  image(strip, {0.1f, 0.1f, 0.14f, 0.94f});
  auto& tag = rect(strip.transform(), "Tag", {0, 0.5f}, {0, 0.5f}, {90, 0}, {110, 56});
  image(tag, {1.0f, 0.78f, 0.1f, 1}, 10);
  auto& tagText = rect(tag.transform(), "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  text(tagText, "AD", 34, kInk);
  // Width is the strip's minus 240 and the centre sits 60 to the right, so the text starts 180
  // from the left edge, clear of the tag that ends at 145.
  auto& line = rect(strip.transform(), "Text", {0, 0}, {1, 1}, {60, 0}, {-240, 0});
  text(line, "Banner advert", 44, {1, 1, 1, 0.92f});
  // A rebuilt root gets the banner state last asked for, which is why showBanner stores the wish
  // before it calls ensureRoot.
  strip.gameObject().setActive(_bannerWanted);
  _banner = &strip.gameObject();
  return root;
}

bool AdvertOverlay::bannerVisible() const { return _banner && _banner->activeSelf(); }

void AdvertOverlay::showBanner(bool visible) {
  _bannerWanted = visible;
  // Hiding a banner that was never built needs no canvas.
  if (!visible && !_root) return;
  ensureRoot();
  if (_banner) _banner->setActive(visible);
}

// Fills in the references of the advert it is given, so it must receive the one already stored in
// _advert; refreshAdvert and closeAdvert work from those.
void AdvertOverlay::buildAdvertPanel(Advert& advert) {
  engine::GameObject* root = ensureRoot();
  auto& panel = scrim(root->transform(), advert.rewarded ? "Rewarded" : "Interstitial");
  advert.panel = &panel.gameObject();

  auto& card = rect(panel.transform(), "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {900, 1100});
  image(card, kCard, 60);
  auto& art = rect(card.transform(), "Art", {0.5f, 1}, {0.5f, 1}, {0, -60}, {780, 520}, {0.5f, 1});
  image(art, advert.rewarded ? kGood : kAccent, 40);
  auto& headline = rect(art.transform(), "Headline", {0, 0}, {1, 1}, {0, 0}, {-60, -60});
  text(headline, advert.rewarded ? "WATCH TO EARN\nA REWARD" : "ADVERT", 86, {1, 1, 1, 1}, true);

  auto& where =
      rect(card.transform(), "Location", {0.5f, 1}, {0.5f, 1}, {0, -640}, {780, 70}, {0.5f, 1});
  text(where, advert.location, 44, kMuted);

  auto& status = rect(card.transform(), "Status", {0.5f, 0}, {0.5f, 0}, {0, 300}, {800, 80});
  advert.status = &text(status, "", 52, kInk);

  auto& track = rect(card.transform(), "Progress", {0.5f, 0}, {0.5f, 0}, {0, 220}, {760, 30});
  image(track, {0.88f, 0.89f, 0.93f, 1}, 15);
  // The fill covers the whole track, and its fill amount decides how much of it is drawn from 0 to
  // 1.
  auto& fill = rect(track.transform(), "Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  engine::Image& fillImage = image(fill, advert.rewarded ? kGood : kAccent, 15);
  fillImage.setType(engine::ImageType::Filled);
  fillImage.setFillMethod(engine::FillMethod::Horizontal);
  fillImage.setFillAmount(0);
  advert.progress = &fillImage;

  auto& close = rect(card.transform(), "Close", {0.5f, 0}, {0.5f, 0}, {0, 100}, {520, 130});
  engine::Text* label = nullptr;
  engine::Button& b = button(close, advert.rewarded ? kMuted : kInk, "CLOSE", 56, &label);
  advert.closeClick = b.onClick().connect([this] { closeAdvert(); });
  advert.close = &b;
  advert.closeLabel = label;
  // An interstitial can be closed only once its wait is over; a rewarded advert at any
  // time, at the price of its reward.
  close.gameObject().setActive(advert.rewarded);
}

// A refused request still gets its onClosed, before this call returns, so a caller that waits for
// the advert to end can go on.
void AdvertOverlay::showInterstitial(const std::string& location, double duration,
                                     Closed onClosed) {
  if (_advert) {
    engine::Log::warn(
        "Advert overlay: interstitial at {} asked for while another advert shows; "
        "closed",
        location);
    if (onClosed) onClosed();
    return;
  }
  Advert a;
  a.location = location;
  a.startedAt = engine::Time::unscaledTime();
  // A negative wait counts as 0, which makes the advert complete at its first refresh.
  a.duration = std::max(0.0, duration);
  a.onClosed = std::move(onClosed);
  _advert = std::move(a);
  buildAdvertPanel(*_advert);
  // Sets the status line and the close button now rather than at the next update; until this runs
  // the status is empty.
  refreshAdvert();
}

// Works like showInterstitial, but a refused request reports false, so no reward is paid for an
// advert that never showed.
void AdvertOverlay::showRewarded(const std::string& location, double duration,
                                 Finished onFinished) {
  if (_advert) {
    engine::Log::warn(
        "Advert overlay: rewarded advert at {} asked for while another advert "
        "shows; closed",
        location);
    if (onFinished) onFinished(false);
    return;
  }
  Advert a;
  a.location = location;
  a.startedAt = engine::Time::unscaledTime();
  a.duration = std::max(0.0, duration);
  a.rewarded = true;
  a.onFinished = std::move(onFinished);
  _advert = std::move(a);
  buildAdvertPanel(*_advert);
  refreshAdvert();
}

void AdvertOverlay::refreshAdvert() {
  if (!_advert) return;
  Advert& a = *_advert;
  // Unscaled time keeps the countdown running while the game's own time is slowed or paused.
  const double elapsed = engine::Time::unscaledTime() - a.startedAt;
  // The tolerance lets a wait that falls short by a rounding error count as finished.
  a.complete = elapsed + engine::kAdvertTimeTolerance >= a.duration;
  const double remaining = std::max(0.0, a.duration - elapsed);
  // Taking off the same tolerance before rounding up keeps 3.0000001 s left from reading as 4.
  // Until the advert is complete the result is at least 1, so the countdown doesn't show 0.
  const int seconds = static_cast<int>(std::ceil(remaining - engine::kAdvertTimeTolerance));
  // At 3 s of 12 the bar is a quarter full. A zero duration shows a full bar instead of dividing
  // by zero.
  if (a.progress)
    a.progress->setFillAmount(a.duration > 0 ? static_cast<float>(elapsed / a.duration) : 1.0f);
  if (a.rewarded) {
    if (a.status)
      a.status->setText(a.complete ? "Reward earned!" : fmt::format("Reward in {} s", seconds));
    if (a.closeLabel) a.closeLabel->setText(a.complete ? "COLLECT" : "CLOSE");
    if (a.close) {
      if (engine::Graphic* g = a.close->targetGraphic()) g->setColor(a.complete ? kGood : kMuted);
    }
  } else {
    if (a.status)
      a.status->setText(a.complete ? "You can close the advert"
                                   : fmt::format("Close in {} s", seconds));
    // The button is only ever switched on here; it starts hidden from buildAdvertPanel.
    if (a.close && a.complete) a.close->gameObject().setActive(true);
  }
}

void AdvertOverlay::closeAdvert() {
  if (!_advert) return;
  // Brings `complete` up to the moment of the tap, since the last update may have run just before
  // the wait ended and the reward depends on it.
  refreshAdvert();
  if (!_advert->rewarded && !_advert->complete) return;  // the close button is not there yet
  // Clear first: the callback may ask for the next advert at once.
  Advert a = std::move(*_advert);
  _advert.reset();
  if (engine::GameObject* panel = a.panel.get()) {
    // Destruction waits for the end of the frame, so the panel is hidden first to vanish at once.
    panel->setActive(false);
    engine::destroy(panel);
  }
  if (a.rewarded) {
    // Closing early still reports, with false; only a complete advert passes true.
    if (a.onFinished) a.onFinished(a.complete);
  } else if (a.onClosed) {
    a.onClosed();
  }
}

engine::Button* AdvertOverlay::closeButton() const {
  return _advert ? _advert->close.get() : nullptr;
}

bool AdvertOverlay::closeAvailable() const {
  engine::Button* b = closeButton();
  // Checks the whole parent chain, so a button that is on under a hidden panel doesn't count as
  // available.
  return b && b->gameObject().activeInHierarchy();
}

std::string AdvertOverlay::advertStatus() const {
  return _advert && _advert->status ? _advert->status->text() : std::string();
}

void AdvertOverlay::showDialog(const std::string& title, const std::string& body,
                               std::vector<std::string> buttons, Answered onAnswered) {
  DialogRequest request{title, body, std::move(buttons), std::move(onAnswered)};
  // Waiting requests are opened by answerDialog in the order they came.
  if (_dialog) {
    _pendingDialogs.push_back(std::move(request));
    return;
  }
  openDialog(std::move(request));
}

// Expects no dialog to be open, as it replaces _dialog. showDialog checks this and answerDialog
// clears the slot first.
void AdvertOverlay::openDialog(DialogRequest request) {
  engine::GameObject* root = ensureRoot();
  Dialog d;
  d.onAnswered = std::move(request.onAnswered);
  auto& panel = scrim(root->transform(), "Dialog");
  d.panel = &panel.gameObject();
  const float rowHeight = 140;
  // Each button takes its 140 height plus a 30 gap, so two buttons need 340 and the card becomes
  // 860 high.
  const float buttonsHeight = request.buttons.size() * (rowHeight + 30);
  const float height = 520 + buttonsHeight;
  auto& card = rect(panel.transform(), "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, height});
  image(card, kCard, 60);
  auto& title =
      rect(card.transform(), "Title", {0.5f, 1}, {0.5f, 1}, {0, -60}, {780, 100}, {0.5f, 1});
  text(title, request.title, 68, kInk);
  auto& body =
      rect(card.transform(), "Text", {0.5f, 1}, {0.5f, 1}, {0, -180}, {780, 220}, {0.5f, 1});
  text(body, request.text, 44, kMuted);
  for (size_t i = 0; i < request.buttons.size(); ++i) {
    // Buttons are placed up from the card's bottom edge, so the count is reversed to put the first
    // on top: of two, button 0 sits at 230 and button 1 at 60.
    float y = 60 + (request.buttons.size() - 1 - i) * (rowHeight + 30);
    auto& r =
        rect(card.transform(), "Button", {0.5f, 0}, {0.5f, 0}, {0, y}, {700, rowHeight}, {0.5f, 0});
    engine::Button& b = button(r, i == 0 ? kAccent : kInk, request.buttons[i], 54);
    // Copied into the handler, so each button answers with its own place in the request's list.
    int index = static_cast<int>(i);
    d.clicks.push_back(b.onClick().connect([this, index] { answerDialog(index); }));
    d.buttons.emplace_back(&b);
  }
  auto& x = rect(card.transform(), "Dismiss", {1, 1}, {1, 1}, {-30, -30}, {100, 100}, {1, 1});
  image(x, {0.9f, 0.91f, 0.95f, 1}, 50);
  auto& b = x.gameObject().addComponent<engine::Button>();
  auto& xl = rect(x.transform(), "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  text(xl, "X", 56, kInk);
  // Dismissing answers with -1, which no listed button can give.
  d.clicks.push_back(b.onClick().connect([this] { answerDialog(-1); }));
  d.dismiss = &b;
  _dialog = std::move(d);
}

// The next waiting dialog opens before the callback runs. A dialog asked for inside the callback
// therefore joins the end of the queue, or opens at once if nothing was waiting.
void AdvertOverlay::answerDialog(int index) {
  if (!_dialog) return;
  Dialog d = std::move(*_dialog);
  _dialog.reset();
  if (engine::GameObject* panel = d.panel.get()) {
    panel->setActive(false);
    engine::destroy(panel);
  }
  if (!_pendingDialogs.empty()) {
    DialogRequest next = std::move(_pendingDialogs.front());
    _pendingDialogs.erase(_pendingDialogs.begin());
    openDialog(std::move(next));
  }
  if (d.onAnswered) d.onAnswered(index);
}

// Empty without a dialog; otherwise the positions match the indexes passed to onAnswered.
std::vector<engine::Button*> AdvertOverlay::dialogButtons() const {
  std::vector<engine::Button*> out;
  if (_dialog)
    for (const auto& b : _dialog->buttons) out.push_back(b.get());
  return out;
}

engine::Button* AdvertOverlay::dialogDismissButton() const {
  return _dialog ? _dialog->dismiss.get() : nullptr;
}

// Has to be called regularly while an advert shows: without it the countdown stands still and an
// interstitial's close button doesn't appear.
void AdvertOverlay::update() { refreshAdvert(); }

}  // namespace game
