// SPDX-License-Identifier: MIT
#include "engine/anim/body_morph.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace engine {

namespace {

// Smooth at both ends, so that a body neither jumps into its change nor stops dead.
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Exact comparison with no tolerance: a part differing by the smallest amount still counts as
// different and is blended. Colours are compared separately in collectParts.
bool samePose(const Transform& a, const Transform& b) {
  return a.localPosition() == b.localPosition() && a.localRotation() == b.localRotation() &&
         a.localScale() == b.localScale();
}

// An empty material slot counts as white, so an empty slot facing a white material is no colour
// change.
Vector4 colourOf(const std::shared_ptr<Material>& m) {
  return m ? m->color() : Vector4(1, 1, 1, 1);
}

// slots must not exceed the renderer's material count, since the list is indexed directly;
// collectParts passes the smaller count of the two renderers.
std::vector<Vector4> colorsOf(const MeshRenderer& r, size_t slots) {
  std::vector<Vector4> out;
  for (size_t i = 0; i < slots; ++i) out.push_back(colourOf(r.sharedMaterials()[i]));
  return out;
}

}  // namespace

void MeshMorphConverter::reflect(TypeBuilder<MeshMorphConverter>& t) {
  t.field("_duration", &MeshMorphConverter::_duration);
}

// A duration of 0 reads as already complete, which also avoids dividing by zero.
float MeshMorphConverter::Progress() const {
  if (!_inProgress) return 0;
  return _duration > 0 ? std::clamp(_elapsed / _duration, 0.0f, 1.0f) : 1.0f;
}

// A refused call returns before any field is touched, so a running conversion carries on
// undisturbed.
bool MeshMorphConverter::convert(GameObject* from, GameObject* to) {
  if (_inProgress) {
    Log::warn("MeshMorphConverter on '{}': a conversion is already running", gameObject().name());
    return false;
  }
  if (!from || !to) {
    Log::warn("MeshMorphConverter on '{}': convert needs two models", gameObject().name());
    return false;
  }
  _from = Ref<GameObject>(from);
  _to = Ref<GameObject>(to);
  _elapsed = 0;
  _inProgress = true;
  _parts.clear();
  // With the same model on both sides _parts stays empty, and the next postAnimationUpdate goes
  // straight to finish.
  if (from != to) collectParts(from->transform(), to->transform());
  return true;
}

// Samples both models once, at the time of the call; blend later works from these stored values
// and does not read the other model again.
void MeshMorphConverter::collectParts(Transform& from, Transform& to) {
  // Every transform below the shown root, by its path; the roots themselves carry the
  // character's placement and turning, which are not the body's.
  std::function<void(Transform&, const std::string&)> walk = [&](Transform& shown,
                                                                 const std::string& prefix) {
    for (size_t i = 0; i < shown.childCount(); ++i) {
      Transform& child = *shown.getChild(i);
      const std::string path =
          prefix.empty() ? child.gameObject().name() : prefix + "/" + child.gameObject().name();
      // The path is relative to the root, as in "Hips/Spine", so a part matches only if its whole
      // chain of parent names does.
      Transform* other = to.find(path);
      Part part;
      part.shown = Ref<Transform>(&child);
      part.matched = other != nullptr;
      part.fromPosition = child.localPosition();
      part.fromRotation = child.localRotation();
      part.fromScale = child.localScale();
      if (other) {
        part.toPosition = other->localPosition();
        part.toRotation = other->localRotation();
        part.toScale = other->localScale();
      } else {
        // Without a counterpart the target position and rotation equal the start, so blend adds no
        // offset and only the scale runs down to zero.
        part.toPosition = part.fromPosition;
        part.toRotation = part.fromRotation;
        part.toScale = Vector3(0, 0, 0);
      }
      MeshRenderer* mine = child.gameObject().getComponent<MeshRenderer>();
      MeshRenderer* theirs = other ? other->gameObject().getComponent<MeshRenderer>() : nullptr;
      bool recolour = false;
      if (mine && theirs) {
        const size_t slots =
            std::min(mine->sharedMaterials().size(), theirs->sharedMaterials().size());
        // One differing slot is enough; the colours of all shared slots are then stored, so that
        // blend can index both lists alike.
        for (size_t s = 0; s < slots && !recolour; ++s) {
          recolour = colourOf(mine->sharedMaterials()[s]) != colourOf(theirs->sharedMaterials()[s]);
        }
        if (recolour) {
          part.fromColors = colorsOf(*mine, slots);
          part.toColors = colorsOf(*theirs, slots);
          part.renderer = Ref<MeshRenderer>(mine);
          part.materials = mine->sharedMaterials();
        }
      }
      // Parts that already look alike need no work each frame.
      if (recolour || !other || !samePose(child, *other)) _parts.push_back(std::move(part));
      // Descends even when the part itself was not stored, since its children may still differ.
      walk(child, path);
    }
  };
  walk(from, "");
}

void MeshMorphConverter::postAnimationUpdate() {
  if (!_inProgress) return;
  // Checked before time advances, because without a target there is nothing to hand over to. The
  // restore must precede clear, which drops the stored parts.
  if (!_to) {
    Log::warn("MeshMorphConverter on '{}': the model being converted into is gone",
              gameObject().name());
    restoreShown();
    clear();
    return;
  }
  _elapsed += Time::deltaTime();
  const float t = _duration > 0 ? std::clamp(_elapsed / _duration, 0.0f, 1.0f) : 1.0f;
  if (t >= 1.0f || !_from || _from == _to) {
    finish();
    return;
  }
  // Eases the linear progress: with a duration of 0.5 and 0.125 elapsed, t is 0.25 and the blend
  // gets 0.15625.
  blend(smooth(t));
}

void MeshMorphConverter::update() {
  if (_inProgress) takeBlendOff();
}

// Exact reverse of what blend added: the turn was multiplied on the right, so its inverse goes on
// the right too. Resetting the stored offsets makes a second call harmless, which restoreShown
// relies on when update has already run this frame.
void MeshMorphConverter::takeBlendOff() {
  for (Part& p : _parts) {
    Transform* shown = p.shown.get();
    if (!shown) continue;
    shown->setLocalPositionAndRotation(shown->localPosition() - p.addedPosition,
                                       shown->localRotation() * glm::inverse(p.addedRotation));
    p.addedPosition = Vector3(0, 0, 0);
    p.addedRotation = Quaternion(1, 0, 0, 0);
  }
}

void MeshMorphConverter::blend(float t) {
  for (Part& p : _parts) {
    Transform* shown = p.shown.get();
    if (!shown) continue;
    // On top of the pose the animator (or nobody) gave the part this frame: the way from
    // this body's rest to the other's, so far.
    p.addedPosition = (p.toPosition - p.fromPosition) * t;
    // The turn from start to target in the part's own frame: applied in full to fromRotation it
    // gives toRotation.
    p.addedRotation = slerp(Quaternion(1, 0, 0, 0), glm::inverse(p.fromRotation) * p.toRotation, t);
    shown->setLocalPositionAndRotation(shown->localPosition() + p.addedPosition,
                                       shown->localRotation() * p.addedRotation);
    // Scale is set outright, not added, so takeBlendOff leaves it alone and restoreShown has to
    // put it back.
    shown->setLocalScale(lerp(p.fromScale, p.toScale, t));
    if (MeshRenderer* r = p.renderer.get()) {
      // Computed from the stored start colours, not the current ones, so the change does not build
      // up over frames.
      for (size_t i = 0; i < p.fromColors.size(); ++i) {
        if (auto m = r->material(i))
          m->setColor(p.fromColors[i] + (p.toColors[i] - p.fromColors[i]) * t);
      }
    }
  }
}

void MeshMorphConverter::restoreShown() {
  takeBlendOff();
  for (Part& p : _parts) {
    Transform* shown = p.shown.get();
    if (!shown) continue;
    shown->setLocalScale(p.fromScale);
    if (MeshRenderer* r = p.renderer.get()) r->setSharedMaterials(p.materials);
  }
}

void MeshMorphConverter::finish() {
  // Held as locals because clear empties both references before the event is raised.
  GameObject* from = _from.get();
  GameObject* to = _to.get();
  if (from && from != to) {
    // The shown model may be worn again later: it goes back to its own shape and colours.
    restoreShown();
    // The roots were left out of the parts, so the world placement is copied here.
    to->transform().setPositionAndRotation(from->transform().position(),
                                           from->transform().rotation());
    // The playing state is copied out while the old model is still active.
    const Animator* before = from->getComponent<Animator>();
    const AnimatorStateInfo playing = before ? before->currentStateInfo() : AnimatorStateInfo{};
    from->setActive(false);
    to->setActive(true);
    Animator* after = to->getComponent<Animator>();
    if (after && playing.valid() && after->hasState(playing.name)) {
      // The new body carries on with the same state at the same point of its cycle.
      const float cycles = playing.loop
                               ? playing.normalizedTime - std::floor(playing.normalizedTime)
                               : std::min(playing.normalizedTime, 1.0f);
      // A looping state at 2.75 cycles resumes at 0.75; one that does not loop, at 1.4, resumes at
      // its end, 1.
      after->play(playing.name, 0, cycles);
    }
  }
  // Cleared before raising, so a listener can start the next conversion from within the event
  // without being refused or having it wiped afterwards.
  clear();
  _finishEvent.raise(to);
}

void MeshMorphConverter::onDisable() {
  // No frames will come to end it: the shown body goes back as it was and nothing is reported.
  if (!_inProgress) return;
  // Disabling can fall between a blend and the next update, when the offsets are still on the
  // body.
  restoreShown();
  clear();
}

// Ends the run only; the duration and the event's listeners stay for the next conversion.
void MeshMorphConverter::clear() {
  _inProgress = false;
  _elapsed = 0;
  _parts.clear();
  _from = {};
  _to = {};
}

}  // namespace engine
