// SPDX-License-Identifier: MIT
// Scripts attached to animator states by type name; each animator gets its own instances,
// configured from the fields written in the controller file.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Animator;

// What a state is doing right now, as passed to behaviours and returned by the animator.
struct AnimatorStateInfo {
  std::string name;
  int index = -1;  // in the controller's state list; -1 when the layer has no state
  // Time in clip lengths since the state was entered (1.5 = one and a half plays).
  float normalizedTime = 0;
  float length = 0;  // seconds of one play of the clip
  float speed = 1;   // the state's speed times its multiplier parameter
  bool loop = false;

  bool isName(std::string_view n) const { return name == n; }
  bool valid() const { return index >= 0; }
};

class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;

  // The fields written beside the type name in the controller file. The default accepts
  // none: a behaviour with settings overrides this and reports what it cannot use.
  virtual bool configure(const nlohmann::json& fields, std::string& error);

  virtual void onStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/,
                            int /*layerIndex*/) {}
  virtual void onStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/,
                             int /*layerIndex*/) {}
  virtual void onStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/,
                           int /*layerIndex*/) {}
};

class StateBehaviourRegistry {
 public:
  using Factory = std::function<std::unique_ptr<StateBehaviour>()>;

  // Registering a name again replaces its factory.
  static void add(std::string name, Factory factory);
  template <class T>
  static void add(std::string name) {
    add(std::move(name), [] { return std::make_unique<T>(); });
  }
  static void remove(std::string_view name);
  static bool has(std::string_view name);
  // A new instance, or null for an unknown name.
  static std::unique_ptr<StateBehaviour> create(std::string_view name);
  static std::vector<std::string> names();
};

}  // namespace engine
