// SPDX-License-Identifier: MIT
// Makes the object's box collider wrap every box collider below it (a prop built of parts
// gets one trigger around all of them).
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"

namespace engine {
class BoxCollider;
}

namespace game {

class BoundsEncapsulator : public engine::Component {
  HR_COMPONENT(BoundsEncapsulator)

 protected:
  void awake() override;

 private:
  void encapsulateBounds();

  engine::Ref<engine::BoxCollider> _collider;
};

}  // namespace game
