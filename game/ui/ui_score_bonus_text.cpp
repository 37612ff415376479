// SPDX-License-Identifier: MIT
#include "game/ui/ui_score_bonus_text.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/object_pool.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/random.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace game {

// Creates floating labels for scores and short texts, animates them, and destroys each when its
// animation ends. A score goes from addScore through spawnScore to rise, which lifts and fades it;
// a text goes from addText through spawnText to wobble, which shakes it. The overloads with a
// world position place the label on the canvas before the animation starts. Records of rising
// scores are shared between the _rising list and their tweens, which lets a new score push older
// ones up while they move.
void UIScoreBonusText::reflect(engine::TypeBuilder<UIScoreBonusText>& t) {
  t.field("_canvasRect", &UIScoreBonusText::_canvasRect)
      .field("_scoreBonusLabelPrefab", &UIScoreBonusText::_scoreBonusLabelPrefab)
      .field("_bonusTextLabelPrefab", &UIScoreBonusText::_bonusTextLabelPrefab)
      .field("_greatTextArray", &UIScoreBonusText::_greatTextArray)
      .operation("addHoopScore", &UIScoreBonusText::addHoopScore)
      .operation("addScore",
                 static_cast<void (UIScoreBonusText::*)(int)>(&UIScoreBonusText::addScore))
      .operation("addText", static_cast<void (UIScoreBonusText::*)(const std::string&)>(
                                &UIScoreBonusText::addText))
      .operation("addExtraHoopsScore", &UIScoreBonusText::addExtraHoopsScore)
      .operation("addGreatText", &UIScoreBonusText::addGreatText)
      .operation("show", &UIScoreBonusText::show)
      .operation("hide", &UIScoreBonusText::hide)
      .operation("reset", &UIScoreBonusText::reset);
}

void UIScoreBonusText::awake() { _mainCamera = engine::Camera::main(); }

const engine::Camera* UIScoreBonusText::camera() const {
  // The display outlives every level, the camera belongs to one: after a reload the camera
  // taken at creation is gone and the new level's main camera takes its place.
  if (const engine::Camera* cam = _mainCamera.get()) return cam;
  // Not stored, so once the first camera is gone the lookup is repeated at each call.
  return engine::Camera::main();
}

engine::Vector2 UIScoreBonusText::worldToCanvasPosition(
    const engine::Vector3& worldPosition) const {
  const engine::Camera* cam = camera();
  engine::RectTransform* canvas = _canvasRect.get();
  // The fallback {0, 0} is also what the middle of the viewport maps to below.
  if (!cam || !canvas) return {0, 0};
  engine::Vector3 v = cam->worldToViewportPoint(worldPosition);
  engine::Vector2 size = canvas->size();
  // Viewport coordinates run from 0 to 1 across the view, while the result is measured from the
  // canvas centre: on a canvas 1080 wide, v.x of 0.75 gives 810 - 540 = 270.
  return {v.x * size.x - size.x * 0.5f, v.y * size.y - size.y * 0.5f};
}

engine::Text* UIScoreBonusText::spawnScore(int score) {
  if (!_scoreBonusLabelPrefab) return nullptr;
  engine::GameObject* label = engine::instantiate(*_scoreBonusLabelPrefab, &transform());
  engine::Text* text = label ? label->getComponent<engine::Text>() : nullptr;
  // rise and the positioned addScore use the rect without testing it, so an instance lacking
  // either component is destroyed here.
  if (!text || !label->getComponent<engine::RectTransform>()) {
    if (label) engine::destroy(label);
    return nullptr;
  }
  text->setText(fmt::format("+{0}", score));
  return text;
}

namespace {
// Seconds a score is shown, and the last part of them over which it fades out.
constexpr float kRiseSeconds = 1.0f;
constexpr float kFadeSeconds = 0.4f;
}  // namespace

void UIScoreBonusText::rise(engine::Text& label, float scale, float height, bool stacked) {
  engine::GameObject& object = label.gameObject();
  auto* rect = object.getComponent<engine::RectTransform>();
  engine::Tweens::scaleTo(object.transform(), scale, kRiseSeconds).setEase(engine::Ease::InQuad);
  // A finished score destroys its label but leaves its record in the list; this sweep before each
  // new score keeps the list from growing.
  std::erase_if(_rising, [](const std::shared_ptr<Rising>& r) { return !r->label; });
  // Every pickup raises one: its block comes from the storage the last one gave back.
  auto rising = std::allocate_shared<Rising>(engine::detail::PoolAllocator<Rising>{});
  rising->label = engine::Ref<engine::Text>(&label);
  rising->startY = rect->anchoredPosition().y;
  rising->height = height;
  // The starting alphas are kept as full strength, so that place fades from them and not from its
  // own last result, which would compound at each step.
  rising->alpha = label.color().a;
  rising->outlineAlpha = label.outlineColor().a;
  rising->shadowAlpha = label.shadowColor().a;
  rising->stacked = stacked;
  if (stacked) {
    // Newest first: each stacked score keeps at least a line above the one below it.
    const float line = std::max(rect->size().y, label.fontSize());
    float below = rising->startY;
    // The new score is not in the list yet and forms the fixed foot of the stack. With a line of
    // 40 and the new score at 0, an older one at 10 is lifted by 30 to 40, and the next at 60 is
    // lifted by 20 to 80.
    for (auto it = _rising.rbegin(); it != _rising.rend(); ++it) {
      Rising& r = **it;
      // Scores placed at a world position stay out of the stack: they neither push others nor get
      // pushed.
      if (!r.stacked) continue;
      if (r.y() < below + line) {
        r.lift += below + line - r.y();
        r.place();
      }
      below = r.y();
    }
  }
  _rising.push_back(rising);
  // The callbacks share ownership of the record, so it stays valid for them even after it leaves
  // _rising.
  engine::Tweens::floatTo(
      *rect, [rising] { return rising->progress; },
      [rising](const float& t) {
        rising->progress = t;
        rising->place();
      },
      1.0f, kRiseSeconds)
      // Linear: stacked scores rising at one speed keep their spacing.
      .setEase(engine::Ease::Linear)
      .onComplete([rising] {
        if (rising->label) engine::destroy(&rising->label->gameObject());
      });
}

void UIScoreBonusText::Rising::place() const {
  engine::Text* text = label.get();
  if (!text) return;
  text->gameObject().getComponent<engine::RectTransform>()->setAnchoredPositionY(y());
  // Full strength until the last kFadeSeconds: at progress 0.5, 0.5 / 0.4 = 1.25 is clamped to 1;
  // at 0.8, 0.2 / 0.4 gives 0.5.
  const float shown = std::clamp((1.0f - progress) * kRiseSeconds / kFadeSeconds, 0.0f, 1.0f);
  engine::Color c = text->color();
  c.a = alpha * shown;
  text->setColor(c);
  // Outline and shadow carry their own alphas and would stay visible around a faded text if only
  // its colour changed.
  engine::Color outline = text->outlineColor();
  outline.a = outlineAlpha * shown;
  text->setOutlineColor(outline);
  engine::Color shadow = text->shadowColor();
  shadow.a = shadowAlpha * shown;
  text->setShadowColor(shadow);
}

void UIScoreBonusText::addScore(int score) {
  // No position is set, so these scores start where the prefab puts them and would overlap without
  // stacking.
  if (engine::Text* label = spawnScore(score)) rise(*label, 0.75f, 300.0f, true);
}

void UIScoreBonusText::addScore(int score, const engine::Vector3& worldPosition) {
  engine::Text* label = spawnScore(score);
  if (!label) return;
  // Has to come before rise, which takes the current position as the start of the climb.
  label->gameObject().getComponent<engine::RectTransform>()->setAnchoredPosition(
      worldToCanvasPosition(worldPosition));
  rise(*label, 0.5f, 200.0f, false);
}

engine::Text* UIScoreBonusText::spawnText(const std::string& text) {
  if (!_bonusTextLabelPrefab) return nullptr;
  engine::GameObject* label = engine::instantiate(*_bonusTextLabelPrefab, &transform());
  engine::Text* t = label ? label->getComponent<engine::Text>() : nullptr;
  auto* rect = label ? label->getComponent<engine::RectTransform>() : nullptr;
  if (!t || !rect) {
    if (label) engine::destroy(label);
    return nullptr;
  }
  t->setText(text);
  rect->setAnchoredPosition(
      {engine::Random::range(-100.0f, 100.0f), engine::Random::range(300.0f, 400.0f)});
  rect->setLocalRotationDegrees(engine::Random::range(-20.0f, 20.0f));
  label->transform().setLocalScale({1, 1, 1});
  label->setActive(true);
  return t;
}

void UIScoreBonusText::wobble(engine::Text& label) {
  engine::GameObject& object = label.gameObject();
  engine::Ref<engine::GameObject> ref(&object);
  // About the screen axis only: a flat label tipped about the other two would squash.
  engine::Tweens::shakeRotation(object.transform(), engine::Vector3{0, 0, 45}, 1.0f, 5, 90.0f, true)
      .onComplete([ref] {
        if (ref) engine::destroy(ref.get());
      });
}

void UIScoreBonusText::addText(const std::string& text) {
  if (engine::Text* label = spawnText(text)) wobble(*label);
}

void UIScoreBonusText::addText(const std::string& text, const engine::Vector3& worldPosition) {
  engine::Text* label = spawnText(text);
  if (!label) return;
  // Replaces the random position given by spawnText; the random tilt stays.
  label->gameObject().getComponent<engine::RectTransform>()->setAnchoredPosition(
      worldToCanvasPosition(worldPosition));
  wobble(*label);
}

void UIScoreBonusText::addHoopScore() { addScore(1); }

void UIScoreBonusText::addExtraHoopsScore(int count) {
  // Zero or less adds no label; 1 has its own singular wording, and 5 reads "+5 bonus hoops".
  if (count <= 0) return;
  addText(count == 1 ? std::string("+1 bonus hoop") : fmt::format("+{0} bonus hoops", count));
}

void UIScoreBonusText::addGreatText() {
  if (_greatTextArray.empty()) return;
  // Used directly as an index, so this relies on the integer range leaving out its upper bound.
  int i = engine::Random::range(0, static_cast<int>(_greatTextArray.size()));
  addText(_greatTextArray[static_cast<size_t>(i)]);
}

void UIScoreBonusText::show() { gameObject().setActive(true); }

// Labels are created under this object, so those in flight go out of sight with it.
void UIScoreBonusText::hide() { gameObject().setActive(false); }

}  // namespace game
