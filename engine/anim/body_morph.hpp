// SPDX-License-Identifier: MIT
// Turns one body model into another over time: while it runs, the shown model's parts move,
// turn, grow and change colour toward the matching parts of the other (matched by their
// path under the model's root), on top of what its animator poses; at the end the other
// model takes the shown one's place and animator state, and the finish event names it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/core/pooled.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"

namespace engine {

class Animator;
class GameObject;
class Material;
class MeshRenderer;
class Transform;

class MeshMorphConverter : public Component {
  HR_COMPONENT(MeshMorphConverter)

 public:
  bool InProgress() const { return _inProgress; }
  // 0 at the start of a conversion, 1 at its end (0 while none runs).
  float Progress() const;
  float Duration() const { return _duration; }
  void setDuration(float seconds) { _duration = std::max(0.0f, seconds); }

  // Starts turning `from` (shown) into `to` (usually hidden). Refused, with the reason
  // logged, while a conversion runs or when a model is missing. A model converted into
  // itself finishes on the next frame without changing anything.
  bool convert(GameObject* from, GameObject* to);
  // Raised once per conversion with the model that now shows the body.
  Event<GameObject*>& FinishEvent() { return _finishEvent; }

 protected:
  // Before the animator in update, which takes the last frame's blend off the body so that
  // the animator poses it from its own rest; and before inverse kinematics after the pose,
  // so that a reaching arm starts from the blended body.
  int executionOrder() const override { return -100; }
  void update() override;
  void postAnimationUpdate() override;
  void onDisable() override;

 private:
  struct Part {
    Ref<Transform> shown;  // in the model being converted
    bool matched = false;  // false: a part the other model lacks, which shrinks away
    Vector3 fromPosition{0, 0, 0}, toPosition{0, 0, 0};
    Quaternion fromRotation{1, 0, 0, 0}, toRotation{1, 0, 0, 0};
    Vector3 fromScale{1, 1, 1}, toScale{1, 1, 1};
    // What this frame's blend added to the part's place and turn, taken off again before
    // the next pose.
    Vector3 addedPosition{0, 0, 0};
    Quaternion addedRotation{1, 0, 0, 0};
    Ref<MeshRenderer> renderer;
    detail::PooledVector<std::shared_ptr<Material>>
        materials;  // the renderer's own, put back at the end
    std::vector<Vector4> fromColors, toColors;
  };

  void collectParts(Transform& from, Transform& to);
  void blend(float t);
  void takeBlendOff();
  // Puts the shown model back as it was before the conversion.
  void restoreShown();
  void finish();
  void clear();

  float _duration = 0.5f;

  bool _inProgress = false;
  float _elapsed = 0;
  Ref<GameObject> _from;
  Ref<GameObject> _to;
  std::vector<Part> _parts;
  Event<GameObject*> _finishEvent;
};

}  // namespace engine
