// SPDX-License-Identifier: MIT
// Counts a program's heap allocations. Included by exactly one source file of a program (a
// benchmark, or a test binary that checks a steady state allocates nothing), it replaces the
// global operator new and delete of the whole program; a second inclusion fails to link.
#pragma once

#include <cstdlib>
#include <new>

#include "tests/support/allocation_count.hpp"

// These replace the global pair, so malloc and free do match here; the compiler, seeing a
// free of what operator new returned, cannot tell.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  using namespace engine::test;
  if (!detail::tInAllocationHook) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void (*hook)() = gOnAllocation) {
      detail::tInAllocationHook = true;
      hook();
      detail::tInAllocationHook = false;
    }
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
