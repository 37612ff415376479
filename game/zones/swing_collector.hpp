// SPDX-License-Identifier: MIT
// A gate across the track that asks for a number of hoops. Each player trigger in front of
// it takes a chunk of the character's hoops off the countdown on its board; the doors swing
// open once the count is paid, or at once for a character in fever. Otherwise they stay
// shut as an obstacle. SwingCollector knocks the taken hoops off the body;
// SwingCollectorV2 makes them jump into its box.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/color.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class BoxCollider;
class MeshRenderer;
class Text;
class Transform;
}  // namespace engine

namespace game {

class GameController;
class HoopsController;
class Obstacle;
class Player;

class SwingCollector : public engine::Component {
  HR_COMPONENT(SwingCollector)

 public:
  enum class SwingCollectorDifficulty { Default = 0, Easy = 1, Medium = 2, Hard = 3 };

  // The ends of the difficulty scale; the top one is also the width base of the board's
  // colour bands.
  static constexpr int _hoopsToOpenMinConst = 3;
  static constexpr int _hoopsToOpenMaxConst = 20;

  // Chooses the required count for `difficulty`, writes it on the board and colours it.
  void makeValid(SwingCollectorDifficulty difficulty);
  void collectorTrigger(Player* player);
  void onObstacleCollision();

  // Whether the character carried the required count at the first trigger.
  bool CanSwing() const { return _canSwing; }
  int HoopsToOpen() const { return _hoopsToOpen; }
  int DetachChunk() const { return _detachChunk; }
  int CurrentTriggerIndex() const { return _currentTriggerIndex; }
  bool DoorsAreOpened() const { return _doorsAreOpened; }
  // The triggers under the trigger holder, one chunk each.
  int TriggersCount() const;

  // The board's colour band for a required count among `bandCount` colours (the count is
  // spread over 1.._hoopsToOpenMaxConst in equal bands, the last one rounded up), or -1
  // when the count falls in none of them.
  static int boardColorBand(int hoopsToOpen, int bandCount);
  // The hoops taken per trigger for a character carrying `hoopsCount`, and whether that is
  // enough to open.
  struct Chunk {
    int size = 0;
    bool canSwing = false;
  };
  static Chunk detachChunkFor(int hoopsToOpen, int hoopsCount, int triggersCount);

 protected:
  void awake() override;
  void onDestroy() override;

  virtual void openDoors();
  virtual void detachHoops(int count);

  // The countdown rule both variants share: paid only when the character has the hoops.
  void payCountdown(int count);
  void hapticLightImpact() const;

  engine::Ref<engine::MeshRenderer> _countdownBoard;
  int _hoopsToOpen = 0;
  int _detachChunk = 0;
  engine::Ref<HoopsController> _hoopsController;
  engine::Ref<GameController> _gameController;

 private:
  void initializeComponents();
  void calculateDetachChunk(int hoopsCount);
  engine::Color updateBoardColor();
  void pulseCountdown(int from);
  void spawnEmoji(const std::vector<engine::PrefabRef>& prefabs, float scale) const;

  int _hoopsToOpenMin = 1;
  int _hoopsToOpenMax = 1;
  SwingCollectorDifficulty _swingCollectorDifficulty = SwingCollectorDifficulty::Easy;
  engine::Ref<engine::Transform> _leftDoor;
  float _leftDoorSign = 0.0f;
  engine::Ref<engine::Transform> _rightDoor;
  float _rightDoorSign = 0.0f;
  float _localRotationAngle = 90.0f;
  engine::Vector3 _localRotationAxis{0, 1, 0};
  float _openDoorDuration = 1.0f;
  engine::Ref<engine::Transform> _countdownTextHolder;
  engine::Ref<engine::Text> _countdownLabel;
  float _countdownDuration = 1.0f;
  std::vector<engine::Color> _boardColors;
  engine::Ref<Obstacle> _obstacle;
  engine::Ref<engine::Transform> _triggerHolder;
  std::vector<engine::PrefabRef> _goodEmojiVFXPrefabs;
  std::vector<engine::PrefabRef> _badEmojiVFXPrefabs;
  bool _canSwing = false;
  bool _doorsAreOpened = false;
  int _currentTriggerIndex = 0;
  engine::Sequence _countdownSequence;
  engine::Tween _countdownCounter;
  std::vector<engine::Tween> _doorTweens;
};

class SwingCollectorV2 : public SwingCollector {
  HR_COMPONENT(SwingCollectorV2)

 protected:
  void openDoors() override;
  void detachHoops(int count) override;

 private:
  engine::Ref<engine::BoxCollider> _boxCollider;
  float _hoopJumpYOffset = 0.0f;
  float _hoopJumpOffsetMin = 0.0f;
  float _hoopJumpOffsetMax = 0.0f;
  float _hoopJumpDuration = 1.0f;
  engine::Ease _hoopsDetachEase = engine::Ease::Linear;
};

}  // namespace game
