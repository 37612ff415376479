// SPDX-License-Identifier: MIT
// A hoop: lying on the track, carried on a body, thrown off, or spent by a zone. It keeps
// its collider off while carried and becomes a free body that vanishes once thrown off.
// HoopRotator spins the carrier that makes carried hoops circle the body.
#pragma once

#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/color.hpp"

namespace engine {
class BoxCollider;
class Material;
class MeshRenderer;
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class Hoop : public engine::Component {
  HR_COMPONENT(Hoop)

 public:
  // Seconds a solid hoop lasts: one made solid has left the stack for good.
  static constexpr float kThrownOffLifetime = 5.0f;

  const engine::Color& Color() const { return _color; }
  engine::Transform* Visual() const { return _visualHolder.get(); }
  engine::MeshRenderer* Mesh() const { return _meshRenderer.get(); }
  engine::Rigidbody* Body() const { return _rigidbody.get(); }
  bool AssignSharedMaterial() const { return _assignSharedMaterial; }

  void assignMaterial(std::shared_ptr<engine::Material> material);
  void assignColor(const engine::Color& color);
  // On: solid, and destroyed kThrownOffLifetime seconds later.
  void activateCollider(bool state);
  // The hoop's body, added with interpolation on the first call.
  engine::Rigidbody* addRigidbody();

 protected:
  void awake() override;

 private:
  void initializeComponents();

  bool _assignSharedMaterial = true;
  engine::Ref<engine::Transform> _visualHolder;
  engine::Color _color{0, 0, 0, 0};
  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Ref<engine::BoxCollider> _boxCollider;
  engine::Ref<engine::MeshRenderer> _meshRenderer;
};

class HoopRotator : public engine::Component {
  HR_COMPONENT(HoopRotator)

 public:
  void activate(bool state) { _isActive = state; }
  bool IsActive() const { return _isActive; }
  float RotationSpeed() const { return _rotationSpeed; }

 protected:
  void update() override;

 private:
  float _rotationSpeed = 1.0f;  // degrees per second about the local vertical
  bool _isActive = true;
};

}  // namespace game
