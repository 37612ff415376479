// SPDX-License-Identifier: MIT
// The state machine asset an Animator runs: parameters, states with their clips,
// transitions with conditions, the default state and the state behaviours by type name.
// Loaded from JSON and shared (read-only) by every animator that uses it.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/animation_clip.hpp"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

std::string_view animatorParameterTypeName(AnimatorParameterType type);

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class ConditionMode { True, False, Greater, Less, Equals, NotEquals, Trigger };

struct AnimatorCondition {
  int parameter = -1;
  ConditionMode mode = ConditionMode::True;
  float threshold = 0;
};

struct AnimatorTransition {
  int from = -1;  // -1: from any state
  int to = -1;
  std::vector<AnimatorCondition> conditions;
  float duration = 0.1f;
  bool fixedDuration = true;  // seconds; otherwise in lengths of the state being left
  bool hasExitTime = false;
  float exitTime = 1;  // normalised time of the state being left
  float offset = 0;    // normalised time the target starts at
  bool consumeTriggers = true;
  bool canTransitionToSelf = false;  // read for any-state transitions only
};

struct StateBehaviourSpec {
  std::string type;
  // Shared, so that the JSON type stays out of every file that includes the animator.
  std::shared_ptr<const nlohmann::json> fields;
};

struct AnimatorState {
  std::string name;
  int clip = -1;  // in clips(); -1: the state holds the rest pose
  float speed = 1;
  bool loop = true;
  int speedParameter = -1;  // a float parameter multiplying the speed
  std::vector<StateBehaviourSpec> behaviours;
  std::vector<int> transitions;  // indices of the transitions leaving this state, in order
};

namespace detail {
// Lets the name tables be searched with a string_view, without building a string.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using NameIndex = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;
}  // namespace detail

struct AnimatorClipInfo {
  std::string name;
  float length = 0;
};

class AnimatorController {
 public:
  // A bone animated by some clip of the controller. Every animator binds each once.
  struct BoneSlot {
    std::string path;
    bool rotation = false;
    bool position = false;
  };
  // Where the curves of one clip go in the slot table.
  struct BoundClip {
    std::shared_ptr<const AnimationClip> clip;
    std::vector<int> slots;  // one per curve
  };

  // Loads (once, then from the cache) a controller file relative to the assets folder.
  // Null when refused; `error` names the file and the state, transition or parameter.
  static std::shared_ptr<const AnimatorController> load(std::string_view path, std::string& error);
  static void clearCache();
  // From an already parsed document; clip files it names are loaded by path.
  static std::shared_ptr<AnimatorController> parse(const nlohmann::json& j, std::string_view where,
                                                   std::string& error);

  const std::string& path() const { return _path; }
  const std::string& name() const { return _name; }
  const std::vector<AnimatorParameter>& parameters() const { return _parameters; }
  const std::vector<AnimatorState>& states() const { return _states; }
  const std::vector<AnimatorTransition>& transitions() const { return _transitions; }
  // Transitions from any state, in file order; they are checked before a state's own.
  const std::vector<int>& anyStateTransitions() const { return _anyState; }
  int defaultState() const { return _defaultState; }
  int findParameter(std::string_view name) const;
  int findState(std::string_view name) const;
  int findClip(std::string_view name) const;
  const std::vector<BoundClip>& boundClips() const { return _clips; }
  const std::vector<BoneSlot>& boneSlots() const { return _slots; }
  std::vector<AnimatorClipInfo> clips() const;
  // The seconds of one play of a state (0 for a state without a clip).
  float stateLength(int state) const;

 private:
  std::string _path;
  std::string _name;
  std::vector<AnimatorParameter> _parameters;
  std::vector<AnimatorState> _states;
  std::vector<AnimatorTransition> _transitions;
  std::vector<int> _anyState;
  int _defaultState = -1;
  std::vector<BoundClip> _clips;
  std::vector<BoneSlot> _slots;
  detail::NameIndex _parameterIndex;
  detail::NameIndex _stateIndex;
  detail::NameIndex _clipIndex;
};

}  // namespace engine
