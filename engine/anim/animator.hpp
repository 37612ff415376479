// SPDX-License-Identifier: MIT
// Plays an animator controller on the skeleton below its object: keeps the parameter
// values, runs the state machine (transitions, cross-fades, state behaviours) and writes
// the sampled bone rotations and positions every frame.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.hpp"
#include "engine/anim/state_behaviour.hpp"
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/math/math.hpp"

namespace engine {

class Transform;

class Animator : public Component {
 public:
  Animator() = default;
  std::string typeName() const override { return "Animator"; }
  ~Animator() override;

  // Replaces the controller: parameters go back to their defaults and the default state is
  // entered on the next frame. Bones are bound again.
  void setController(std::shared_ptr<const AnimatorController> controller);
  // Loads the controller file (relative to the assets folder); false, with the reason
  // logged, when it is refused — the animator then keeps no controller.
  bool setControllerPath(std::string path);
  const std::string& controllerPath() const { return _controllerAsset.path(); }
  const std::shared_ptr<const AnimatorController>& controller() const { return _controller; }

  // Parameters. A name the controller lacks is ignored (reading gives the kind's default).
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  void setInteger(std::string_view name, int value);
  int getInteger(std::string_view name) const;
  void setFloat(std::string_view name, float value);
  float getFloat(std::string_view name) const;
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool hasParameter(std::string_view name) const;
  // Names, kinds and defaults of the controller's parameters (empty without one).
  const std::vector<AnimatorParameter>& parameters() const;

  // Jumps to a state at once.
  void play(std::string_view stateName, int layer = 0, float normalizedTime = 0);
  // Blends into a state over a duration in lengths of the state being left.
  void crossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = 0,
                 float normalizedTimeOffset = 0);
  void crossFadeInFixedTime(std::string_view stateName, float seconds, int layer = 0,
                            float normalizedTimeOffset = 0);
  bool hasState(std::string_view stateName, int layer = 0) const;
  int layerCount() const { return 1; }
  // The state being played; during a cross-fade, the state being left.
  AnimatorStateInfo currentStateInfo(int layer = 0) const;
  // During a cross-fade, the state being entered; otherwise an invalid info.
  AnimatorStateInfo nextStateInfo(int layer = 0) const;
  bool isInTransition(int layer = 0) const;
  // The controller's clips with their lengths in seconds.
  std::vector<AnimatorClipInfo> clips() const;

  // Stored for the game; no root motion is extracted (clips animate bones in place).
  bool applyRootMotion() const { return _applyRootMotion; }
  void setApplyRootMotion(bool value) { _applyRootMotion = value; }
  // Playback rate of the whole animator.
  float speed() const { return _speed; }
  void setSpeed(float value) { _speed = value; }

  // Advances the state machine by `deltaTime` seconds and writes the bones. update() calls
  // it with the frame's scaled time; benchmarks and tools call it directly.
  void evaluate(float deltaTime);
  // Finds the bones again (after bones were added or renamed under the object).
  void rebind();

 protected:
  void awake() override;
  void update() override;

 private:
  friend void registerAnimationTypes();

  struct Pose {
    Quaternion rotation{1, 0, 0, 0};
    Vector3 position{0, 0, 0};
  };
  struct Binding {
    Ref<Transform> bone;
    Transform* boundTo = nullptr;
    Pose rest;
  };
  struct Value {
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct Layer {
    int state = -1;
    float time = 0;  // normalised
    float previousTime = 0;
    bool fading = false;
    int source = -1;
    float sourceTime = 0;
    bool sourceFrozen = false;  // an interrupted fade: the source is a still pose
    float fadeElapsed = 0;
    float fadeDuration = 0;
  };
  struct Call {
    bool enter;
    int state;
  };

  int parameterIndex(std::string_view name, const char* operation) const;
  void setTriggerValue(std::string_view name, bool value, const char* operation);
  bool checkLayer(int layer, const char* operation) const;
  void ensureEntered();
  void bind();
  void instantiateBehaviours();
  float stateSpeed(int state) const;
  float stateLengthForTime(int state) const;
  AnimatorStateInfo infoOf(int state, float time) const;
  void advance(float step);
  void checkTransitions();
  bool conditionsHold(const AnimatorTransition& t) const;
  bool exitTimeReached(const AnimatorTransition& t) const;
  void startTransition(int to, float seconds, float offset);
  void jumpTo(int to, float normalizedTime);
  void queue(bool enter, int state);
  void dispatch();
  void samplePose(int state, float normalizedTime, std::vector<Pose>& out) const;
  void writePose();
  void reportOnce(std::string key, bool warning, std::string message) const;

  // What scene and template files name (and what clones copy); the controller in use is
  // _controller, taken from it when the object wakes.
  AssetRef<AnimatorController> _controllerAsset;
  std::shared_ptr<const AnimatorController> _controller;
  bool _applyRootMotion = false;
  float _speed = 1;

  std::vector<Value> _values;
  Layer _layer;
  bool _entered = false;
  bool _bound = false;
  std::vector<Binding> _bindings;
  std::vector<Pose> _pose, _scratch, _snapshot;
  std::vector<std::vector<std::unique_ptr<StateBehaviour>>> _behaviours;
  std::vector<std::unique_ptr<StateBehaviour>> _retired;
  std::deque<Call> _calls;
  bool _dispatching = false;
  int _generation = 0;
  mutable std::vector<std::string> _reported;
};

}  // namespace engine
