// SPDX-License-Identifier: MIT
// Random variation of props at level load: which child shows, a start rotation, a spin, an
// outline colour; and a marker the ragdoll tooling skips.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/color.hpp"
#include "engine/math/math.hpp"

namespace engine {
class Outline;
class Transform;
}  // namespace engine

namespace game {

// Shows one child at random (and the same index of a linked object's children).
class ActivateRandomChild : public engine::Component {
  HR_COMPONENT(ActivateRandomChild)

 protected:
  void start() override;

 private:
  void activateRandomChild();

  bool _activate = true;
  engine::Ref<engine::Transform> _linkedTransform;
};

// Spins about an axis drawn at random when created.
class RandomRotator : public engine::Component {
  HR_COMPONENT(RandomRotator)

 public:
  const engine::Vector3& Axis() const { return _axis; }

 protected:
  void awake() override;
  void update() override;

 private:
  float _speed = 1.0f;  // degrees per second
  engine::Vector3 _axis{0, 1, 0};
};

// One random angle in [-360, 360] applied to the axes that are set.
class RandomStartupRotation : public engine::Component {
  HR_COMPONENT(RandomStartupRotation)

 protected:
  void awake() override;

 private:
  engine::Vector3 _axis{0, 1, 0};
};

// Gives the object's outline one of the listed colours.
class RandomOutlineableColor : public engine::Component {
  HR_COMPONENT(RandomOutlineableColor)

 protected:
  void awake() override;

 private:
  std::vector<engine::Color> _colors;
  engine::Ref<engine::Outline> _outlineComponent;
};

// A marker only.
class SkipRagdollPart : public engine::Component {
  HR_COMPONENT(SkipRagdollPart)
};

}  // namespace game
