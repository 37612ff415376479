// SPDX-License-Identifier: MIT
// The root of a skin: the three bones that carry hoops, the skin's animator and the
// smoothing of its turning.
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"

namespace engine {
class Animator;
class RotationSmoothing;
class Transform;
}  // namespace engine

namespace game {

class Player;

class PlayerModel : public engine::Component {
  HR_COMPONENT(PlayerModel)

 public:
  engine::Transform* Spine() const { return _spine.get(); }
  engine::Transform* LeftHand() const { return _leftHand.get(); }
  engine::Transform* RightHand() const { return _rightHand.get(); }
  engine::Animator* Animator() const { return _animator.get(); }
  engine::RotationSmoothing* RotationSmoothing() const { return _rotationSmoothing.get(); }
  game::Player* Player() const { return _player.get(); }

  void restoreLocalPosition();
  void restoreLocalRotation();
  // Destroys at once every inactive object under the model (a tool for trimming skins).
  void destroyInactiveObjects();

 protected:
  void awake() override;

 private:
  void findBones();

  engine::Ref<engine::Transform> _root;
  std::string _spineName = "Spine_01";
  std::string _leftHandName = "Hand.L";
  std::string _rightHandName = "Hand.R";
  engine::Vector3 _cachedLocalPosition{0, 0, 0};
  engine::Ref<engine::Transform> _spine;
  engine::Ref<engine::Transform> _leftHand;
  engine::Ref<engine::Transform> _rightHand;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::RotationSmoothing> _rotationSmoothing;
  engine::Ref<game::Player> _player;
};

}  // namespace game
