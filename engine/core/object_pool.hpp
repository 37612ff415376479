// SPDX-License-Identifier: MIT
// Storage for the engine's objects kept for reuse: what a destroyed object, component or
// liveness block gave back is taken by the next one of the same size, so that a level that
// makes and destroys objects while it plays (pickups' effects, flying hoops, texts) allocates
// only until it has met its largest number of them at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::detail {

// Blocks of `size` bytes, 16-aligned, carved from chunks kept for the process. A freed block
// waits for the next request of its size class; very large sizes go straight to the heap.
// Not thread-safe: objects live on the game's thread.
void* poolAllocate(std::size_t size);
void poolFree(void* block, std::size_t size) noexcept;
// The bytes of the chunks taken so far (at most about twice the most held at once of each
// size, plus a first chunk per size used), and how many chunks that was.
std::size_t poolReservedBytes();
uint64_t poolChunks();
// False under AddressSanitizer, where every block comes from the heap and goes back to it.
bool poolIsKept();

// For std::allocate_shared.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(poolAllocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { poolFree(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const {
    return true;
  }
};

}  // namespace engine::detail
