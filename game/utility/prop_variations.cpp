// SPDX-License-Identifier: MIT
#include "game/utility/prop_variations.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/render/outline.hpp"

namespace game {

// Varies a prop when it comes to life by drawing from engine::Random: which child is active, a
// spin axis, a start angle or an outline colour. The components share no state and work on their
// own object, except that ActivateRandomChild can mirror its pick on a linked transform. The draws
// happen in awake or start; after that only RandomRotator keeps working, turning each frame about
// the axis it drew.
void ActivateRandomChild::reflect(engine::TypeBuilder<ActivateRandomChild>& t) {
  t.field("_activate", &ActivateRandomChild::_activate)
      .field("_linkedTransform", &ActivateRandomChild::_linkedTransform);
}

void ActivateRandomChild::start() {
  if (_activate) activateRandomChild();
}

void ActivateRandomChild::activateRandomChild() {
  engine::Transform& self = transform();
  for (size_t i = 0; i < self.childCount(); ++i) self.getChild(i)->gameObject().setActive(false);
  engine::Transform* linked = _linkedTransform.get();
  if (linked) {
    // One index serves both lists, so the counts must match. On a mismatch this object's children
    // are already inactive and stay so.
    if (linked->childCount() != self.childCount()) {
      engine::Log::error("Transforms child count not equal");
      return;
    }
    for (size_t i = 0; i < linked->childCount(); ++i) {
      linked->getChild(i)->gameObject().setActive(false);
    }
  }
  if (self.childCount() == 0) return;
  auto i = static_cast<size_t>(engine::Random::range(0, static_cast<int>(self.childCount())));
  self.getChild(i)->gameObject().setActive(true);
  if (linked) linked->getChild(i)->gameObject().setActive(true);
}

void RandomRotator::reflect(engine::TypeBuilder<RandomRotator>& t) {
  t.field("_speed", &RandomRotator::_speed);
}

void RandomRotator::awake() { _axis = engine::Random::onUnitSphere(); }

void RandomRotator::update() {
  // Scaling by the frame time keeps the spin independent of frame rate: a speed of 90 over a 0.02
  // s frame turns 1.8 degrees.
  transform().rotate(_axis, _speed * engine::Time::deltaTime(), engine::Space::Self);
}

void RandomStartupRotation::reflect(engine::TypeBuilder<RandomStartupRotation>& t) {
  t.field("_axis", &RandomStartupRotation::_axis);
}

void RandomStartupRotation::awake() {
  float r = engine::Random::range(-360.0f, 360.0f);
  // One draw scales the whole axis: (0, 1, 0) with r = 90 gives the angles (0, 90, 0), which
  // replace the rotation the object had.
  transform().setLocalRotation(engine::euler(_axis * r));
}

void RandomOutlineableColor::reflect(engine::TypeBuilder<RandomOutlineableColor>& t) {
  t.color("_colors", &RandomOutlineableColor::_colors);
}

void RandomOutlineableColor::awake() {
  _outlineComponent = getComponent<engine::Outline>();
  engine::Outline* outline = _outlineComponent.get();
  if (!outline || _colors.empty()) return;
  outline->setColor(
      _colors[static_cast<size_t>(engine::Random::range(0, static_cast<int>(_colors.size())))]);
}

void SkipRagdollPart::reflect(engine::TypeBuilder<SkipRagdollPart>&) {}

}  // namespace game
