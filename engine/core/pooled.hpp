// SPDX-License-Identifier: MIT
// A base for engine types made and destroyed all through a level (tweens, physics slots):
// their storage comes from the object pool and goes back to it.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/object_pool.hpp"

namespace engine::detail {

// For a polymorphic class, the destructor must be virtual, so that the right size comes back.
struct Pooled {
  static void* operator new(std::size_t size) { return poolAllocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { poolFree(block, size); }
};

// A list held by something made and destroyed all through a level: its storage, too, comes
// from the pool.
template <class T>
using PooledVector = std::vector<T, PoolAllocator<T>>;

}  // namespace engine::detail
