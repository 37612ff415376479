// SPDX-License-Identifier: MIT
// A callable held by value, as std::function holds it, for the callbacks made while a level
// plays (tween completions, delayed calls, getters and setters of value tweens): what it
// captures is kept in place up to kInline bytes (a Ref and a few pointers fit), and a larger
// capture takes its storage from the object pool, so that making one allocates nothing once
// the pool has grown. Copyable, like std::function; empty when default-made, made from
// nullptr or from an empty std::function or function pointer.
#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/assert.hpp"
#include "engine/core/object_pool.hpp"

namespace engine {

template <class Signature>
class Callback;

namespace detail {
template <class T>
inline constexpr bool kIsStdFunction = false;
template <class S>
inline constexpr bool kIsStdFunction<std::function<S>> = true;
}  // namespace detail

template <class R, class... Args>
class Callback<R(Args...)> {
 public:
  static constexpr std::size_t kInline = 48;

  Callback() noexcept = default;
  Callback(std::nullptr_t) noexcept {}

  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, Callback> &&
                                     std::is_invocable_r_v<R, D&, Args...>>>
  Callback(F&& f) {
    if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> ||
                  detail::kIsStdFunction<D>) {
      // A null function pointer or an empty std::function makes an empty callback.
      if (!static_cast<bool>(f)) return;
    }
    static_assert(alignof(D) <= 16, "the object pool's blocks are 16-aligned");
    if constexpr (fitsInPlace<D>()) {
      ::new (static_cast<void*>(_storage)) D(std::forward<F>(f));
    } else {
      void* block = detail::poolAllocate(sizeof(D));
      try {
        ::new (block) D(std::forward<F>(f));
      } catch (...) {
        detail::poolFree(block, sizeof(D));
        throw;
      }
      *reinterpret_cast<void**>(_storage) = block;
    }
    _ops = &kOps<D>;
  }

  Callback(const Callback& other) {
    if (other._ops) {
      other._ops->copy(_storage, other._storage);
      _ops = other._ops;
    }
  }
  Callback(Callback&& other) noexcept { take(other); }
  Callback& operator=(const Callback& other) {
    if (this != &other) {
      Callback copy(other);
      reset();
      take(copy);
    }
    return *this;
  }
  Callback& operator=(Callback&& other) noexcept {
    if (this != &other) {
      reset();
      take(other);
    }
    return *this;
  }
  Callback& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }
  ~Callback() { reset(); }

  explicit operator bool() const noexcept { return _ops != nullptr; }
  friend bool operator==(const Callback& c, std::nullptr_t) noexcept { return !c; }

  R operator()(Args... args) const {
    ENGINE_ASSERT(_ops, "an empty callback was called");
    return _ops->call(const_cast<unsigned char*>(_storage), std::forward<Args>(args)...);
  }

 private:
  struct Ops {
    R (*call)(void* storage, Args&&... args);
    void (*copy)(void* to, const void* from);
    // Leaves `from` holding nothing that needs destroying.
    void (*move)(void* to, void* from) noexcept;
    void (*destroy)(void* storage) noexcept;
  };

  template <class D>
  static constexpr bool fitsInPlace() {
    return sizeof(D) <= kInline && alignof(D) <= alignof(std::max_align_t) &&
           std::is_nothrow_move_constructible_v<D>;
  }

  template <class D>
  static D& target(void* storage) {
    if constexpr (fitsInPlace<D>()) {
      return *std::launder(reinterpret_cast<D*>(storage));
    } else {
      return *static_cast<D*>(*reinterpret_cast<void**>(storage));
    }
  }
  template <class D>
  static const D& target(const void* storage) {
    return target<D>(const_cast<void*>(storage));
  }

  template <class D>
  static constexpr Ops kOps{
      [](void* s, Args&&... args) -> R {
        return std::invoke(target<D>(s), std::forward<Args>(args)...);
      },
      [](void* to, const void* from) {
        if constexpr (fitsInPlace<D>()) {
          ::new (to) D(target<D>(from));
        } else {
          void* block = detail::poolAllocate(sizeof(D));
          try {
            ::new (block) D(target<D>(from));
          } catch (...) {
            detail::poolFree(block, sizeof(D));
            throw;
          }
          *static_cast<void**>(to) = block;
        }
      },
      [](void* to, void* from) noexcept {
        if constexpr (fitsInPlace<D>()) {
          ::new (to) D(std::move(target<D>(from)));
          target<D>(from).~D();
        } else {
          *static_cast<void**>(to) = *static_cast<void**>(from);
        }
      },
      [](void* s) noexcept {
        if constexpr (fitsInPlace<D>()) {
          target<D>(s).~D();
        } else {
          D* held = &target<D>(s);
          held->~D();
          detail::poolFree(held, sizeof(D));
        }
      },
  };

  void take(Callback& other) noexcept {
    if (other._ops) {
      other._ops->move(_storage, other._storage);
      _ops = std::exchange(other._ops, nullptr);
    }
  }
  void reset() noexcept {
    if (const Ops* ops = std::exchange(_ops, nullptr)) ops->destroy(_storage);
  }

  alignas(std::max_align_t) unsigned char _storage[kInline];
  const Ops* _ops = nullptr;
};

}  // namespace engine
