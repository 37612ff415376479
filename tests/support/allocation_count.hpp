// SPDX-License-Identifier: MIT
// The counters of counting_new.hpp, for the other sources of a program that counts its heap
// allocations (only one source may include counting_new.hpp itself).
#pragma once

#include <atomic>

namespace engine::test {

// Every operator new of the program so far, on every thread.
inline std::atomic<long long> gAllocations{0};
// Called after each counted allocation on the allocating thread (a tracer keeping the call
// stack); what it allocates itself is not counted.
inline void (*gOnAllocation)() = nullptr;

namespace detail {
inline thread_local bool tInAllocationHook = false;
}  // namespace detail

}  // namespace engine::test
