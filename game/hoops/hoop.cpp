// SPDX-License-Identifier: MIT
#include "game/hoops/hoop.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace game {

// Looks up a hoop's collider and renderer, switches the collider, and dresses the hoop in a
// material and colour. Its physics body is made on demand, when the hoop is thrown. HoopRotator
// shares no state with the hoops and turns whatever object it sits on.
void Hoop::reflect(engine::TypeBuilder<Hoop>& t) {
  t.field("_assignSharedMaterial", &Hoop::_assignSharedMaterial)
      .field("_visualHolder", &Hoop::_visualHolder)
      .operation("activateCollider", &Hoop::activateCollider);
}

void Hoop::awake() {
  // The lookup comes first because activateCollider works through the reference it fills.
  initializeComponents();
  activateCollider(false);
}

void Hoop::initializeComponents() {
  _boxCollider = getComponent<engine::BoxCollider>();
  engine::Transform* visual = _visualHolder.get();
  // The true argument extends the search to inactive children, so a hidden visual still yields its
  // renderer.
  _meshRenderer =
      visual ? visual->gameObject().getComponentInChildren<engine::MeshRenderer>(true) : nullptr;
}

void Hoop::activateCollider(bool state) {
  if (engine::BoxCollider* collider = _boxCollider.get()) collider->setEnabled(state);
  // Switching the collider off neither schedules the destruction nor cancels one already
  // scheduled.
  if (state) engine::destroy(&gameObject(), kThrownOffLifetime);
}

engine::Rigidbody* Hoop::addRigidbody() {
  if (!_rigidbody) {
    // A template may already carry one; never a second.
    engine::Rigidbody* body = getComponent<engine::Rigidbody>();
    if (!body) body = &gameObject().addComponent<engine::Rigidbody>();
    body->setInterpolation(engine::RigidbodyInterpolation::Interpolate);
    _rigidbody = body;
  }
  return _rigidbody.get();
}

void Hoop::assignMaterial(std::shared_ptr<engine::Material> material) {
  // A hoop may be dressed before awake has run, so the lookup is made here when it is still
  // missing.
  if (!_meshRenderer) initializeComponents();
  engine::MeshRenderer* renderer = _meshRenderer.get();
  if (!renderer) return;
  if (_assignSharedMaterial) {
    renderer->setSharedMaterial(std::move(material));
  } else {
    renderer->setMaterial(std::move(material));
  }
}

void Hoop::assignColor(const engine::Color& color) {
  // Kept even when there is no renderer to show it, so Color() reports the last colour asked for.
  _color = color;
  if (!_meshRenderer) initializeComponents();
  engine::MeshRenderer* renderer = _meshRenderer.get();
  if (!renderer) return;
  std::shared_ptr<engine::Material> material =
      _assignSharedMaterial ? renderer->sharedMaterial() : renderer->material();
  // On the shared path this colours the material itself, and with it other renderers that wear the
  // same one.
  if (material) material->setColor(color);
}

void HoopRotator::reflect(engine::TypeBuilder<HoopRotator>& t) {
  t.field("_rotationSpeed", &HoopRotator::_rotationSpeed)
      .field("_isActive", &HoopRotator::_isActive)
      .operation("activate", &HoopRotator::activate);
}

void HoopRotator::update() {
  if (!_isActive) return;
  // Scaled by frame time: at 90 degrees a second, a 0.02 second frame turns it 1.8 degrees.
  transform().rotate(engine::Vec3::up, _rotationSpeed * engine::Time::deltaTime(),
                     engine::Space::Self);
}

}  // namespace game
