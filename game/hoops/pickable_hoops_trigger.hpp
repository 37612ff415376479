// SPDX-License-Identifier: MIT
// A hoop lying on the track in a trigger volume: the character that runs through it takes
// the hoop onto its stack.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"

namespace engine {
class Collider;
}

namespace game {

class Hoop;

class PickableHoopsTrigger : public engine::Component {
  HR_COMPONENT(PickableHoopsTrigger)

 public:
  Hoop* LyingHoop() const { return _hoop.get(); }
  bool HoopIsPicked() const { return _hoopIsPicked; }

 protected:
  void start() override;
  void onTriggerEnter(engine::Collider& other) override;

 private:
  engine::Ref<Hoop> _hoop;
  uint32_t _triggerLayerMask = 0;
  engine::PrefabRef _pickupVFXPrefab;
  bool _hoopIsPicked = false;
};

}  // namespace game
