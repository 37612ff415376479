// SPDX-License-Identifier: MIT
// A gem on the track that pays cash to the character that touches it, once.
#pragma once

#include "engine/core/component.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class Collider;
}

namespace game {

class Diamond : public engine::Component {
  HR_COMPONENT(Diamond)

 public:
  static constexpr float kShrinkSeconds = 0.35f;

  int CashAmount() const { return _cashAmount; }
  bool CanTrigger() const { return _canTrigger; }

 protected:
  void awake() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onDestroy() override;

 private:
  int _cashAmount = 10;
  engine::PrefabRef _destroyVFXPrefab;
  bool _canTrigger = true;
  engine::Tween _shrink;
};

}  // namespace game
