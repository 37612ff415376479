// SPDX-License-Identifier: MIT
// The base of every behaviour. The engine calls its lifecycle in one order (see scene.cpp's
// dispatcher): awake → onEnable → start → fixedUpdate/update/lateUpdate … → onDisable →
// onDestroy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class GameObject;
class Transform;
class Collider;
class Collision;
class Engine;

namespace detail {
class Lifecycle;
}

class Component : public Object {
 public:
  Component();
  ~Component() override;

  GameObject& gameObject() const { return *_gameObject; }
  Transform& transform() const;
  const std::string& name() const;

  // The component's own switch; it runs only while this is on and its object is active
  // in the hierarchy. Transforms cannot be switched off.
  bool enabled() const { return _enabled; }
  void setEnabled(bool value);
  bool isActiveAndEnabled() const { return _enabledNotified; }
  bool hasStarted() const { return _started; }

  template <class T>
  T* getComponent() const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent(bool includeInactive = false) const;

  // Runs the routine's first step inside this call; it then resumes once per frame until
  // it ends, is stopped, or this component is disabled or destroyed. A component that is
  // not active and enabled cannot start routines: the result is an empty handle.
  RoutineHandle startRoutine(Routine routine);
  void stopRoutine(RoutineHandle handle);
  void stopAllRoutines();

  // The registered type name (reflection sets it); a readable fallback otherwise.
  virtual std::string typeName() const;

 protected:
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  // After the animator has posed the bones (and tweens have moved things), before any
  // lateUpdate reads them: where pose corrections such as inverse kinematics belong, so
  // that a follower of a bone never depends on creation order to see the final pose.
  virtual void postAnimationUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter(Collision&) {}
  virtual void onCollisionExit(Collision&) {}
  virtual bool canDisable() const { return true; }
  // Where the component's fixedUpdate, update, postAnimationUpdate and lateUpdate run in a frame:
  // lower first, then in creation order. Read when the component is enabled; keep it constant.
  virtual int executionOrder() const { return 0; }

 private:
  friend class GameObject;
  friend class Engine;
  friend class detail::Lifecycle;

  GameObject* _gameObject = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _enabledNotified = false;
  bool _destroyPending = false;
  bool _inert = false;       // added to an object that was being destroyed: never runs
  bool _registered = false;  // in the engine's list of running behaviours
  int _updateOrder = 0;      // executionOrder(), as read when registered
  uint64_t _sequence = 0;    // creation order, the tie-break of the update order
};

}  // namespace engine

// The template members above are defined in game_object.hpp.
