// SPDX-License-Identifier: MIT
#include "game/player/player_model.hpp"

#include <functional>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/movement/rotation_smoothing.hpp"
#include "game/player/player.hpp"

namespace game {

// Gathers what the rest of the game needs from a worn skin: its bones, found by name, and the
// components around them. All of it is looked up once, in awake, and kept in references that the
// getters hand out, so a bone or component added later is not noticed. The local position recorded
// there is the one restoreLocalPosition goes back to.
void PlayerModel::reflect(engine::TypeBuilder<PlayerModel>& t) {
  t.field("_root", &PlayerModel::_root)
      .field("_spineName", &PlayerModel::_spineName)
      .field("_leftHandName", &PlayerModel::_leftHandName)
      .field("_rightHandName", &PlayerModel::_rightHandName)
      .operation("destroyInactiveObjects", &PlayerModel::destroyInactiveObjects);
}

void PlayerModel::awake() {
  findBones();
  _animator = getComponent<engine::Animator>();
  _rotationSmoothing = getComponent<engine::RotationSmoothing>();
  _player = getComponentInParent<game::Player>(true);
  _cachedLocalPosition = transform().localPosition();
}

void PlayerModel::findBones() {
  engine::Transform* root = _root.get();
  if (!root) return;
  // Active transforms only, the root first, in hierarchy order; the first of each name wins.
  std::function<void(engine::Transform&)> walk = [&](engine::Transform& t) {
    // Ends the search early once all three are found; a name that matches nothing leaves its
    // reference null, so callers have to check.
    if (_spine && _leftHand && _rightHand) return;
    if (!t.gameObject().activeInHierarchy()) return;
    const std::string& name = t.gameObject().name();
    // The else-if chain gives a transform one role at most: if the spine and the left hand shared
    // a name, the first match would become the spine and the next one the left hand.
    if (!_spine && name == _spineName) {
      _spine = &t;
    } else if (!_leftHand && name == _leftHandName) {
      _leftHand = &t;
    } else if (!_rightHand && name == _rightHandName) {
      _rightHand = &t;
    }
    for (size_t i = 0; i < t.childCount(); ++i) walk(*t.getChild(i));
  };
  walk(*root);
}

void PlayerModel::restoreLocalPosition() { transform().setLocalPosition(_cachedLocalPosition); }

// Unlike the position, the rotation goes back to a fixed value, not to one recorded in awake.
void PlayerModel::restoreLocalRotation() {
  transform().setLocalRotation(engine::Quaternion(1, 0, 0, 0));
}

void PlayerModel::destroyInactiveObjects() {
  std::vector<engine::GameObject*> inactive;
  std::function<void(engine::Transform&)> walk = [&](engine::Transform& t) {
    for (size_t i = 0; i < t.childCount(); ++i) {
      engine::Transform& child = *t.getChild(i);
      // The walk does not enter an inactive child, so no collected object lies under another and
      // none is already gone with its parent when its turn comes. Destroying waits until the walk
      // is over because it would change the child lists being indexed.
      if (!child.gameObject().activeSelf()) {
        inactive.push_back(&child.gameObject());
      } else {
        walk(child);
      }
    }
  };
  walk(transform());
  for (engine::GameObject* o : inactive) engine::destroyImmediate(o);
}

}  // namespace game
