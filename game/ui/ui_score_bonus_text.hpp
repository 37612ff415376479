// SPDX-License-Identifier: MIT
// Floating texts of a run: "+1" for every hoop picked up, scores over a point of the world,
// and praise words that pop up with a wobble. Each text removes itself when its animation
// ends. Scores rise and fade on their own; a "+1" appearing under one still low in its rise
// pushes it (and those above it) up a line, so a quick run of pickups reads as a column.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"
#include "game/ui/ui_element.hpp"

namespace engine {
class Camera;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class UIScoreBonusText : public engine::Component, public IUIElement {
  HR_COMPONENT(UIScoreBonusText)

 public:
  void addHoopScore();
  void addScore(int score);
  void addScore(int score, const engine::Vector3& worldPosition);
  void addText(const std::string& text);
  void addText(const std::string& text, const engine::Vector3& worldPosition);
  void addExtraHoopsScore(int count);
  void addGreatText();

  void show() override;
  void hide() override;
  // Texts in flight finish on their own.
  void reset() override {}

  // The anchored position, from the canvas centre, of the point where the main camera
  // sees `worldPosition`.
  engine::Vector2 worldToCanvasPosition(const engine::Vector3& worldPosition) const;

 protected:
  void awake() override;

 private:
  engine::Text* spawnScore(int score);
  engine::Text* spawnText(const std::string& text);
  void rise(engine::Text& label, float scale, float height, bool stacked);
  void wobble(engine::Text& label);
  const engine::Camera* camera() const;

  engine::Ref<engine::RectTransform> _canvasRect;
  engine::PrefabRef _scoreBonusLabelPrefab;
  engine::PrefabRef _bonusTextLabelPrefab;
  std::vector<std::string> _greatTextArray;
  engine::Ref<engine::Camera> _mainCamera;

  // A score in flight: it rises `height` canvas units over its life from `startY`, plus
  // the `lift` newer stacked ones gave it, and fades out towards the end. Shared with the
  // label's own tween, which moves it even while the display is hidden.
  struct Rising {
    engine::Ref<engine::Text> label;
    float startY = 0.0f;
    float height = 0.0f;
    float lift = 0.0f;
    float progress = 0.0f;  // 0 to 1 over its life
    // The text's, its outline's and its shadow's own opacity: the fade takes all three down
    // together, or a faded score leaves its outline behind.
    float alpha = 1.0f;
    float outlineAlpha = 1.0f;
    float shadowAlpha = 1.0f;
    bool stacked = false;
    float y() const { return startY + height * progress + lift; }
    void place() const;
  };
  std::vector<std::shared_ptr<Rising>> _rising;
};

}  // namespace game
