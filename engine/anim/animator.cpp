// SPDX-License-Identifier: MIT
// The Animator component: parameters, state machine, cross-fades and bone writing.
#include "engine/anim/animator.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"

namespace engine {

namespace {

// A behaviour that plays another state on entry which plays another… must not hang a frame.
constexpr int kMaxCallsPerDispatch = 64;

// Strict, so a value equal to the threshold satisfies neither Greater nor Less. Less calls it with
// the arguments swapped.
bool exceeds(float value, float threshold) { return value > threshold; }

// Missing bones are a property of the model and the clip, not of each instance: many
// dancers built from one template report once between them.
bool firstReport(const std::string& key) {
  // The set is shared by all animators in the process, hence the lock. Keys are never removed, so
  // a message stays silenced after a controller is loaded again.
  static std::mutex mutex;
  static std::set<std::string> seen;
  std::lock_guard lock(mutex);
  return seen.insert(key).second;
}

}  // namespace

Animator::~Animator() = default;

// [SECTION] controller

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
  // Tells a dispatch() under way that the behaviour lists it is walking have been replaced.
  ++_generation;
  _controller = std::move(controller);
  if (_controller) {
    // The asset field follows the controller in use, so the reflected "controller" field names
    // what is playing. The cast only fits the reference's non-const type.
    _controllerAsset = AssetRef<AnimatorController>(
        _controller->path(), std::const_pointer_cast<AnimatorController>(_controller));
  } else {
    _controllerAsset.reset();
  }
  // Values are stored in the order of the controller's parameters, so an index from
  // findParameter() or a condition addresses both lists. Values set under the previous controller
  // are lost, even for parameters of the same name.
  _values.clear();
  if (_controller) {
    for (const auto& p : _controller->parameters()) {
      Value v;
      v.f = p.defaultFloat;
      v.i = p.defaultInt;
      v.b = p.defaultBool;
      _values.push_back(v);
    }
  }
  // Playback starts over: the next evaluate() enters the default state and binds the bones again.
  // Pending calls are dropped because their state indices belong to the old controller, and the
  // old poses because their slots do.
  _layer = Layer{};
  _entered = false;
  _bound = false;
  _calls.clear();
  _pose.clear();
  _snapshot.clear();
  instantiateBehaviours();
}

// An empty path is a valid request for no controller and returns true. A path that fails to load
// also leaves the animator without one, rather than still running the previous controller.
bool Animator::setControllerPath(std::string path) {
  if (path.empty()) {
    setController(nullptr);
    return true;
  }
  std::string error;
  auto controller = AnimatorController::load(path, error);
  if (!controller) {
    Log::error("Animator on '{}': {}", gameObject().name(), error);
    setController(nullptr);
    return false;
  }
  setController(std::move(controller));
  return true;
}

// Creates this animator's own behaviour objects, in one list per state so that a state index finds
// its list directly. A behaviour that is unknown or rejects its fields is left out, and the state
// still works without it.
void Animator::instantiateBehaviours() {
  // A behaviour may swap the controller from inside its own callback: it must outlive that
  // call, so the old set is only dropped once dispatching is over.
  if (_dispatching) {
    for (auto& list : _behaviours) {
      for (auto& b : list) _retired.push_back(std::move(b));
    }
  }
  _behaviours.clear();
  if (!_controller) return;
  const auto& states = _controller->states();
  _behaviours.resize(states.size());
  for (size_t s = 0; s < states.size(); ++s) {
    for (const auto& entry : states[s].behaviours) {
      auto b = StateBehaviourRegistry::create(entry.type);
      const std::string where =
          fmt::format("{}: state \"{}\"", _controller->path(), states[s].name);
      // Content errors of the controller, not of this animator: reported once between all
      // the animators that share it.
      if (!b) {
        if (firstReport(fmt::format("{}|{}|{}", _controller->path(), states[s].name, entry.type))) {
          Log::warn("{}: no state behaviour is registered as \"{}\"", where, entry.type);
        }
        continue;
      }
      std::string error;
      if (!b->configure(*entry.fields, error)) {
        if (firstReport(
                fmt::format("{}|{}|{}|fields", _controller->path(), states[s].name, entry.type))) {
          Log::warn("{}: behaviour \"{}\": {}", where, entry.type, error);
        }
        continue;
      }
      _behaviours[s].push_back(std::move(b));
    }
  }
}

void Animator::awake() {
  // A loader or a clone filled the asset field; its parameters and state start afresh here.
  if (!_controller && _controllerAsset) setController(_controllerAsset.shared());
}

void Animator::update() { evaluate(Time::deltaTime()); }

// [SECTION] parameters

void Animator::reportOnce(std::string key, bool warning, std::string message) const {
  if (std::find(_reported.begin(), _reported.end(), key) != _reported.end()) return;
  _reported.push_back(std::move(key));
  Log::write(warning ? LogLevel::Warning : LogLevel::Debug, message);
}

// Returns the index into both the controller's parameters and _values, or -1 after reporting the
// name. Without a controller every name is unknown, so setters do nothing and getters return false
// or 0.
int Animator::parameterIndex(std::string_view name, const char* operation) const {
  int index = _controller ? _controller->findParameter(name) : -1;
  if (index < 0) {
    reportOnce(fmt::format("param:{}", name), false,
               fmt::format("Animator on '{}': {} \"{}\": the controller has no such parameter",
                           gameObject().name(), operation, name));
  }
  return index;
}

bool Animator::hasParameter(std::string_view name) const {
  return _controller && _controller->findParameter(name) >= 0;
}

const std::vector<AnimatorParameter>& Animator::parameters() const {
  static const std::vector<AnimatorParameter> kNone;
  return _controller ? _controller->parameters() : kNone;
}

void Animator::setBool(std::string_view name, bool value) {
  int i = parameterIndex(name, "setBool");
  if (i < 0) return;
  auto type = _controller->parameters()[i].type;
  // Triggers share the bool slot, so setBool() may also raise or clear one. The difference is that
  // a transition can consume a trigger when it fires.
  if (type != AnimatorParameterType::Bool && type != AnimatorParameterType::Trigger) {
    reportOnce(fmt::format("kind:{}", name), false,
               fmt::format("Animator on '{}': setBool \"{}\": the parameter is {}",
                           gameObject().name(), name, animatorParameterTypeName(type)));
    return;
  }
  _values[i].b = value;
}

bool Animator::getBool(std::string_view name) const {
  int i = parameterIndex(name, "getBool");
  return i < 0 ? false : _values[i].b;
}

void Animator::setInteger(std::string_view name, int value) {
  int i = parameterIndex(name, "setInteger");
  if (i < 0) return;
  auto type = _controller->parameters()[i].type;
  if (type == AnimatorParameterType::Int) {
    // Each parameter uses only the slot of its own type. Writing an integer to a Float parameter
    // therefore converts it and fills the float slot, which is the one that conditions and state
    // speeds read.
    _values[i].i = value;
  } else if (type == AnimatorParameterType::Float) {
    _values[i].f = static_cast<float>(value);
  } else {
    reportOnce(fmt::format("kind:{}", name), false,
               fmt::format("Animator on '{}': setInteger \"{}\": the parameter is {}",
                           gameObject().name(), name, animatorParameterTypeName(type)));
  }
}

int Animator::getInteger(std::string_view name) const {
  int i = parameterIndex(name, "getInteger");
  if (i < 0) return 0;
  auto type = _controller->parameters()[i].type;
  // Reading a Float parameter as an integer drops the fraction: 2.9 gives 2 and -2.9 gives -2.
  return type == AnimatorParameterType::Float ? static_cast<int>(_values[i].f) : _values[i].i;
}

void Animator::setFloat(std::string_view name, float value) {
  int i = parameterIndex(name, "setFloat");
  if (i < 0) return;
  auto type = _controller->parameters()[i].type;
  if (type == AnimatorParameterType::Float) {
    _values[i].f = value;
  } else if (type == AnimatorParameterType::Int) {
    _values[i].i = static_cast<int>(value);
  } else {
    reportOnce(fmt::format("kind:{}", name), false,
               fmt::format("Animator on '{}': setFloat \"{}\": the parameter is {}",
                           gameObject().name(), name, animatorParameterTypeName(type)));
  }
}

float Animator::getFloat(std::string_view name) const {
  int i = parameterIndex(name, "getFloat");
  if (i < 0) return 0;
  auto type = _controller->parameters()[i].type;
  return type == AnimatorParameterType::Int ? static_cast<float>(_values[i].i) : _values[i].f;
}

// Shared by setTrigger() and resetTrigger(); `operation` only names the caller in messages. Bool
// parameters are accepted too, but a raised Bool stays true until someone clears it, unless a
// Trigger condition consumes it.
void Animator::setTriggerValue(std::string_view name, bool value, const char* operation) {
  int i = parameterIndex(name, operation);
  if (i < 0) return;
  auto type = _controller->parameters()[i].type;
  if (type != AnimatorParameterType::Trigger && type != AnimatorParameterType::Bool) {
    reportOnce(fmt::format("kind:{}", name), false,
               fmt::format("Animator on '{}': {} \"{}\": the parameter is {}", gameObject().name(),
                           operation, name, animatorParameterTypeName(type)));
    return;
  }
  _values[i].b = value;
}

void Animator::setTrigger(std::string_view name) { setTriggerValue(name, true, "setTrigger"); }
void Animator::resetTrigger(std::string_view name) { setTriggerValue(name, false, "resetTrigger"); }

// [SECTION] states

bool Animator::checkLayer(int layer, const char* operation) const {
  // Layer 0 is the only one. Any other index is reported and the call ignored, so nothing is
  // played on the wrong layer.
  if (layer == 0) return true;
  reportOnce(fmt::format("layer:{}", layer), false,
             fmt::format("Animator on '{}': {} on layer {}: the animator has one layer",
                         gameObject().name(), operation, layer));
  return false;
}

bool Animator::hasState(std::string_view stateName, int layer) const {
  return layer == 0 && _controller && _controller->findState(stateName) >= 0;
}

// Switches at once, without a blend. It does not call ensureEntered(), so playing a state before
// the first frame skips the default state and its enter callbacks. `normalizedTime` counts in
// lengths of the state: 0.5 starts halfway through.
void Animator::play(std::string_view stateName, int layer, float normalizedTime) {
  if (!checkLayer(layer, "play") || !_controller) return;
  int state = _controller->findState(stateName);
  if (state < 0) {
    reportOnce(fmt::format("state:{}", stateName), true,
               fmt::format("Animator on '{}': play \"{}\": {} has no such state",
                           gameObject().name(), stateName, _controller->path()));
    return;
  }
  jumpTo(state, normalizedTime);
  dispatch();
}

void Animator::crossFade(std::string_view stateName, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset) {
  if (!checkLayer(layer, "crossFade") || !_controller) return;
  int state = _controller->findState(stateName);
  if (state < 0) {
    reportOnce(fmt::format("state:{}", stateName), true,
               fmt::format("Animator on '{}': crossFade \"{}\": {} has no such state",
                           gameObject().name(), stateName, _controller->path()));
    return;
  }
  // A fade needs a state to fade from, so the default state is entered first if nothing has played
  // yet.
  ensureEntered();
  // The duration is a fraction of the current state's length: 0.25 while a 2 second state plays
  // gives a fade of 0.5 seconds. A current state without length falls back to the target's, and
  // then to one second.
  float length = _controller->stateLength(_layer.state);
  if (length <= 0) length = _controller->stateLength(state);
  if (length <= 0) length = 1;
  startTransition(state, normalizedTransitionDuration * length, normalizedTimeOffset);
  dispatch();
}

void Animator::crossFadeInFixedTime(std::string_view stateName, float seconds, int layer,
                                    float normalizedTimeOffset) {
  if (!checkLayer(layer, "crossFadeInFixedTime") || !_controller) return;
  int state = _controller->findState(stateName);
  if (state < 0) {
    reportOnce(fmt::format("state:{}", stateName), true,
               fmt::format("Animator on '{}': crossFadeInFixedTime \"{}\": {} has no such state",
                           gameObject().name(), stateName, _controller->path()));
    return;
  }
  // As in crossFade(), the default state must be entered first; startTransition() would otherwise
  // turn the fade into a jump.
  ensureEntered();
  startTransition(state, seconds, normalizedTimeOffset);
  dispatch();
}

// Takes the time from the caller because the same state can be asked about as the fade's source or
// as its target. Without a controller or a valid state it returns a default-constructed info.
AnimatorStateInfo Animator::infoOf(int state, float time) const {
  AnimatorStateInfo info;
  if (!_controller || state < 0) return info;
  const AnimatorState& s = _controller->states()[state];
  info.name = s.name;
  info.index = state;
  info.normalizedTime = time;
  info.length = _controller->stateLength(state);
  info.speed = stateSpeed(state);
  info.loop = s.loop;
  return info;
}

AnimatorStateInfo Animator::currentStateInfo(int layer) const {
  if (layer != 0) return {};
  // A query before the first frame enters the default state, so this const call can run enter
  // callbacks.
  const_cast<Animator*>(this)->ensureEntered();
  // During a fade the state being left still counts as the current one, and nextStateInfo()
  // reports the target. Once the fade ends, the target becomes current.
  if (_layer.fading) return infoOf(_layer.source, _layer.sourceTime);
  return infoOf(_layer.state, _layer.time);
}

AnimatorStateInfo Animator::nextStateInfo(int layer) const {
  if (layer != 0 || !_layer.fading) return {};
  return infoOf(_layer.state, _layer.time);
}

bool Animator::isInTransition(int layer) const { return layer == 0 && _layer.fading; }

std::vector<AnimatorClipInfo> Animator::clips() const {
  return _controller ? _controller->clips() : std::vector<AnimatorClipInfo>{};
}

float Animator::stateSpeed(int state) const {
  if (!_controller || state < 0) return 0;
  const AnimatorState& s = _controller->states()[state];
  float speed = s.speed;
  // The parameter multiplies the state's own speed: speed 2 with a parameter of 0.5 plays at
  // normal rate, and a parameter of 0 stops the state's clock.
  if (s.speedParameter >= 0) speed *= _values[s.speedParameter].f;
  return speed;
}

float Animator::stateLengthForTime(int state) const {
  float length = _controller->stateLength(state);
  // A state without a clip still counts time, in seconds, so that exit times work on it.
  return length > 0 ? length : 1.0f;
}

void Animator::ensureEntered() {
  if (_entered || !_controller) return;
  // Set before dispatching, because an enter callback may call play() or query the state and come
  // back here.
  _entered = true;
  _layer = Layer{};
  _layer.state = _controller->defaultState();
  queue(true, _layer.state);
  dispatch();
}

// Calls are only noted here and run later in dispatch(), after the layer has been fully updated,
// so callbacks don't see a half-made change.
void Animator::queue(bool enter, int state) {
  if (state >= 0) _calls.push_back({enter, state});
}

void Animator::jumpTo(int to, float normalizedTime) {
  if (!_entered) {
    // Nothing has played yet: the default state is never entered.
    _entered = true;
    _layer = Layer{};
  } else {
    // A jump in the middle of a fade ends both states involved, so each gets its exit call before
    // the new state is entered.
    if (_layer.fading) queue(false, _layer.source);
    queue(false, _layer.state);
  }
  _layer.state = to;
  // Both times get the same value, so the exit time check does not see the jump itself as a step
  // across an exit point.
  _layer.time = _layer.previousTime = normalizedTime;
  _layer.fading = false;
  _layer.source = -1;
  queue(true, to);
}

// Makes `to` the layer's state right away and keeps the old one as the source that fades out. The
// target's enter call is queued now, the source's exit call only when the fade ends or is cut
// short. A duration of zero or less becomes a plain jump.
void Animator::startTransition(int to, float seconds, float offset) {
  if (seconds <= 0 || !_entered || _layer.state < 0) {
    jumpTo(to, offset);
    return;
  }
  if (_layer.fading) {
    // Interrupted: the blend so far freezes into the pose the new fade starts from.
    queue(false, _layer.source);
    // Only two states can be blended, so a third takes the place of the oldest. Starting from the
    // last written pose keeps the bones from snapping. Fading A to B and then to C sends A its
    // exit here and leaves B as the source, whose exit comes later.
    _snapshot = _pose;
    _layer.source = _layer.state;
    _layer.sourceTime = _layer.time;
    _layer.sourceFrozen = true;
  } else {
    _layer.source = _layer.state;
    _layer.sourceTime = _layer.time;
    _layer.sourceFrozen = false;
  }
  _layer.state = to;
  _layer.time = _layer.previousTime = offset;
  _layer.fading = true;
  _layer.fadeElapsed = 0;
  _layer.fadeDuration = seconds;
  queue(true, to);
}

void Animator::dispatch() {
  // A callback that starts another state comes back here and returns at once. Its calls are
  // already in the queue, and the outer loop runs them in order after the current one.
  if (_dispatching) return;
  _dispatching = true;
  int budget = kMaxCallsPerDispatch;
  while (!_calls.empty() && budget-- > 0) {
    Call call = _calls.front();
    _calls.pop_front();
    // Also skips calls when no behaviour lists exist, as after the controller was removed.
    if (call.state < 0 || call.state >= static_cast<int>(_behaviours.size())) continue;
    float time = call.state == _layer.state ? _layer.time : _layer.sourceTime;
    AnimatorStateInfo info = infoOf(call.state, time);
    // A behaviour may replace the controller from inside its callback; the rest of this
    // state's behaviours then belong to the old one.
    const int generation = _generation;
    for (size_t i = 0; i < _behaviours[call.state].size(); ++i) {
      StateBehaviour* b = _behaviours[call.state][i].get();
      if (call.enter) {
        b->onStateEnter(*this, info, 0);
      } else {
        b->onStateExit(*this, info, 0);
      }
      if (_generation != generation) break;
    }
  }
  // Calls remain only when the budget of 64 ran out. They are dropped so that they don't spill
  // over into the next frame.
  if (!_calls.empty()) {
    Log::warn("Animator on '{}': state behaviours keep switching states; {} calls dropped",
              gameObject().name(), _calls.size());
    _calls.clear();
  }
  _dispatching = false;
  // Behaviours replaced during a callback can be destroyed now, since none of them is on the call
  // stack of the loop above.
  _retired.clear();
}

// [SECTION] the frame

void Animator::advance(float step) {
  _layer.previousTime = _layer.time;
  _layer.time += step * stateSpeed(_layer.state) / stateLengthForTime(_layer.state);
  if (!_layer.fading) return;
  // A frozen source is a stored pose, so it has no clock to move.
  if (!_layer.sourceFrozen) {
    _layer.sourceTime += step * stateSpeed(_layer.source) / stateLengthForTime(_layer.source);
  }
  // The fade counts the size of the step, so it still completes when the animator plays backwards.
  // It follows the animator's speed but not the speeds of the states.
  _layer.fadeElapsed += std::fabs(step);
  if (_layer.fadeElapsed >= _layer.fadeDuration) {
    _layer.fading = false;
    queue(false, _layer.source);
    _layer.source = -1;
  }
}

// All conditions must hold, and a transition without any passes. It only reads the values;
// triggers are cleared by the caller once the transition is certain to fire.
bool Animator::conditionsHold(const AnimatorTransition& t) const {
  for (const auto& c : t.conditions) {
    const Value& v = _values[c.parameter];
    const bool isInt = _controller->parameters()[c.parameter].type == AnimatorParameterType::Int;
    const float x = isInt ? static_cast<float>(v.i) : v.f;
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::True:
      case ConditionMode::Trigger:
        ok = v.b;
        break;
      case ConditionMode::False:
        ok = !v.b;
        break;
      case ConditionMode::Greater:
        ok = exceeds(x, c.threshold);
        break;
      case ConditionMode::Less:
        ok = exceeds(c.threshold, x);
        break;
      case ConditionMode::Equals:
        ok = x == c.threshold;
        break;
      case ConditionMode::NotEquals:
        ok = x != c.threshold;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// Decides whether the current state is far enough along to leave. The first pass must reach the
// exit time in any case. After that, a state that does not loop, or an exit time of 1 or more,
// stays open for good.
bool Animator::exitTimeReached(const AnimatorTransition& t) const {
  if (!t.hasExitTime) return true;
  const float now = _layer.time;
  const float before = _layer.previousTime;
  const bool loop = _controller->states()[_layer.state].loop;
  if (now < t.exitTime) return false;
  if (!loop || t.exitTime >= 1) return true;
  // A looping state offers its exit once per cycle: from the exit time to the cycle's end,
  // or on the frame that steps over it.
  float frac = now - std::floor(now);
  // The second test catches a step over the cycle's end. With exit time 0.9, moving from 0.85 to
  // 1.05 leaves a fraction of 0.05, but floor(0.15) = 0 differs from floor(-0.05) = -1, so the
  // exit still counts.
  return frac >= t.exitTime || std::floor(now - t.exitTime) != std::floor(before - t.exitTime);
}

// Fires at most one transition per frame, the first in order that qualifies. Transitions from any
// state come before the state's own and may also interrupt a fade.
void Animator::checkTransitions() {
  if (_layer.state < 0) return;
  const auto& all = _controller->transitions();
  auto tryFire = [&](int index) {
    const AnimatorTransition& t = all[index];
    // During a fade the layer's state is already the target, so a condition that stays true does
    // not restart the same fade in every frame.
    if (t.from < 0 && t.to == _layer.state && !t.canTransitionToSelf) return false;
    if (!exitTimeReached(t) || !conditionsHold(t)) return false;
    if (t.consumeTriggers) {
      // Triggers are cleared only when the whole transition fires, so one that is raised early
      // waits for the exit time and the other conditions. This happens before callbacks run, so a
      // callback can raise the trigger again.
      for (const auto& c : t.conditions) {
        if (c.mode == ConditionMode::Trigger) _values[c.parameter].b = false;
      }
    }
    float seconds = t.duration;
    // A relative duration is a fraction of the state being left: 0.25 of a 2 second state is 0.5
    // seconds.
    if (!t.fixedDuration) seconds *= stateLengthForTime(_layer.state);
    startTransition(t.to, seconds, t.offset);
    return true;
  };
  for (int index : _controller->anyStateTransitions()) {
    if (tryFire(index)) return;
  }
  // A fade under way finishes before the state it leads to may leave again.
  if (_layer.fading) return;
  for (int index : _controller->states()[_layer.state].transitions) {
    if (tryFire(index)) return;
  }
}

// Runs one frame in a fixed order. Clocks move before transitions are checked, so exit times see
// this frame's step. Enter and exit calls run before the update calls, and the pose is written
// last, so a state change made this frame is already visible in the bones.
void Animator::evaluate(float deltaTime) {
  if (!_controller) return;
  ensureEntered();
  if (!_bound) bind();
  advance(deltaTime * _speed);
  checkTransitions();
  dispatch();
  if (_layer.state >= 0 && _layer.state < static_cast<int>(_behaviours.size()) &&
      !_behaviours[_layer.state].empty()) {
    AnimatorStateInfo info = infoOf(_layer.state, _layer.time);
    for (auto& b : _behaviours[_layer.state]) b->onStateUpdate(*this, info, 0);
    // Runs calls left in the queue after the update callbacks, ahead of writing the pose.
    dispatch();
  }
  writePose();
}

void Animator::samplePose(int state, float normalizedTime, std::vector<Pose>& out) const {
  const size_t n = _bindings.size();
  out.resize(n);
  // Every bone starts from its rest pose, so a bone or channel this clip does not animate returns
  // to rest instead of keeping what the previous state left there. A state without a clip gives
  // the plain rest pose.
  for (size_t i = 0; i < n; ++i) out[i] = _bindings[i].rest;
  if (state < 0) return;
  const AnimatorState& s = _controller->states()[state];
  if (s.clip < 0) return;
  const auto& bound = _controller->boundClips()[s.clip];
  const AnimationClip& clip = *bound.clip;
  const float length = clip.length();
  // Back to seconds: 2.25 in a 2 second clip is 4.5, which sampling wraps to 0.5 when the state
  // loops. The state's loop flag decides here, not the clip's.
  float t = normalizedTime * length;
  if (!s.loop) t = std::clamp(t, 0.0f, length);
  const auto& curves = clip.curves();
  for (size_t c = 0; c < curves.size(); ++c) {
    // Curve number c of the clip drives the bone in slot slots[c], so the two lists must run in
    // parallel.
    Pose& p = out[bound.slots[c]];
    const BoneCurve& curve = curves[c];
    if (!curve.rotation.empty()) {
      p.rotation = AnimationClip::sample(curve.rotation, t, length, s.loop);
    }
    if (!curve.position.empty()) {
      Vector3 v = AnimationClip::sample(curve.position, t, length, s.loop);
      p.position = curve.positionIsOffset ? _bindings[bound.slots[c]].rest.position + v : v;
    }
  }
}

void Animator::writePose() {
  if (_layer.fading) {
    samplePose(_layer.state, _layer.time, _scratch);
    if (_layer.sourceFrozen) {
      // The snapshot is empty when a fade was interrupted before any pose existed, for example by
      // two cross-fades before the first frame. The source state is then sampled instead.
      if (_snapshot.size() != _scratch.size())
        samplePose(_layer.source, _layer.sourceTime, _snapshot);
    } else {
      samplePose(_layer.source, _layer.sourceTime, _pose);
    }
    // Without a snapshot, `from` is _pose itself and the loop blends in place. That works because
    // each value is read before it is overwritten, and the resize changes nothing when the sizes
    // already match.
    const std::vector<Pose>& from = _layer.sourceFrozen ? _snapshot : _pose;
    // The weight of the target: 0.1 seconds into a fade of 0.4 gives 0.25.
    const float w = _layer.fadeDuration > 0 ? clamp01(_layer.fadeElapsed / _layer.fadeDuration) : 1;
    _pose.resize(_scratch.size());
    for (size_t i = 0; i < _scratch.size(); ++i) {
      _pose[i].rotation = slerp(from[i].rotation, _scratch[i].rotation, w);
      _pose[i].position = from[i].position + (_scratch[i].position - from[i].position) * w;
    }
  } else {
    samplePose(_layer.state, _layer.time, _pose);
  }
  const auto& slots = _controller->boneSlots();
  for (size_t i = 0; i < _bindings.size(); ++i) {
    Transform* bone = _bindings[i].bone.get();
    if (!bone) continue;
    // Only the channels flagged for the slot are written, so an unflagged rotation or position
    // keeps what other code gave it.
    if (slots[i].rotation && slots[i].position) {
      bone->setLocalPositionAndRotation(_pose[i].position, _pose[i].rotation);
    } else if (slots[i].rotation) {
      bone->setLocalRotation(_pose[i].rotation);
    } else if (slots[i].position) {
      bone->setLocalPosition(_pose[i].position);
    }
  }
}

// [SECTION] bones

void Animator::rebind() { _bound = false; }

// Finds the bone for each slot below this object and records its rest pose, on which offsets are
// added and from which samplePose() starts. A missing bone keeps an empty binding, so slot indices
// stay valid.
void Animator::bind() {
  _bound = true;
  const auto& slots = _controller->boneSlots();
  std::vector<Binding> old = std::move(_bindings);
  _bindings.assign(slots.size(), Binding{});
  std::vector<bool> missing(slots.size(), false);
  for (size_t i = 0; i < slots.size(); ++i) {
    Transform* bone = transform().find(slots[i].path);
    if (!bone) {
      missing[i] = true;
      continue;
    }
    Binding& b = _bindings[i];
    b.bone = Ref<Transform>(bone);
    b.boundTo = bone;
    // A bone bound before keeps the rest pose it had then, not the pose it was animated to.
    auto same = std::find_if(old.begin(), old.end(),
                             [&](const Binding& o) { return o.boundTo == bone && o.bone; });
    if (same != old.end()) {
      b.rest = same->rest;
    } else {
      b.rest.rotation = bone->localRotation();
      b.rest.position = bone->localPosition();
    }
  }
  // A new set of slots starts from the rest pose. With an unchanged count the last pose stays, so
  // a fade interrupted after a rebind still begins from what was shown.
  if (_pose.size() != _bindings.size()) {
    _pose.resize(_bindings.size());
    for (size_t i = 0; i < _bindings.size(); ++i) _pose[i] = _bindings[i].rest;
  }
  for (const auto& bound : _controller->boundClips()) {
    // Collects the missing bones of one clip into a single message. The object's name is part of
    // the key, so instances with the same name report once between them.
    std::string names;
    for (size_t c = 0; c < bound.slots.size(); ++c) {
      if (!missing[bound.slots[c]]) continue;
      if (!names.empty()) names += ", ";
      names += bound.clip->curves()[c].path;
    }
    if (names.empty()) continue;
    std::string key =
        fmt::format("{}|{}|{}", _controller->path(), gameObject().name(), bound.clip->name());
    if (firstReport(key)) {
      Log::warn("Animator on '{}': clip \"{}\" of {} animates bones the model lacks: {}",
                gameObject().name(), bound.clip->name(), _controller->path(), names);
    }
  }
}

}  // namespace engine
