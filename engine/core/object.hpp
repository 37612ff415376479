// SPDX-License-Identifier: MIT
// The base of everything the engine can destroy, and Ref<T>: a handle that never owns and
// reads null once its target is destroyed (the game relies on "a destroyed hoop counts as
// absent" through every reference that still points at it).
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/object_pool.hpp"

namespace engine {

namespace detail {
struct Liveness {
  bool alive = true;
};

// How far an object's tree has gone in being destroyed. While Disabling, a child may still
// leave the tree (setParent) and so survive it; from Destroying on, nothing changes it.
enum class Teardown : unsigned char { None, Disabling, Destroying };
}  // namespace detail

class Object {
 public:
  Object()
      : _liveness(
            std::allocate_shared<detail::Liveness>(detail::PoolAllocator<detail::Liveness>{})) {}
  virtual ~Object() { _liveness->alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Objects and components come and go during play: their storage is kept for the next.
  static void* operator new(std::size_t size) { return detail::poolAllocate(size); }
  static void operator delete(void* p, std::size_t size) noexcept { detail::poolFree(p, size); }

  bool isAlive() const { return _liveness->alive; }
  const std::shared_ptr<detail::Liveness>& liveness() const { return _liveness; }

 protected:
  // Every Ref to this object reads null from here on, although the memory is freed later.
  void markDestroyed() { _liveness->alive = false; }

 private:
  std::shared_ptr<detail::Liveness> _liveness;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) {
      _ptr = target;
      _liveness = static_cast<const Object*>(target)->liveness();
    }
  }
  Ref(T& target) : Ref(&target) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return _liveness && _liveness->alive ? _ptr : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    _ptr = nullptr;
    _liveness.reset();
  }

  // Two handles are equal when they point at the same live object, or both read null.
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T* _ptr = nullptr;
  std::shared_ptr<detail::Liveness> _liveness;
};

// A Ref of whatever `p` points at.
template <class T>
Ref<T> makeRef(T* p) {
  return Ref<T>(p);
}

}  // namespace engine
