// SPDX-License-Identifier: MIT
// Bullet's own memory: small blocks are carved from chunks kept for the process and every
// block Bullet frees waits for its next request of that size, so that a world whose pairs,
// contact algorithms and proxies come and go while a level plays (hoops thrown and caught,
// effects, platforms) asks the heap for a chunk now and then, each twice the last, and then
// not at all once it has met its largest number of them at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::detail {

// Bullet's allocator from now on (btAlignedAllocSetCustom), before it takes any block: a
// block taken from plain malloc before this could not be given back here.
void installBulletMemory();

// Allocations that went to the heap so far, in this process (a chunk counts once; kept
// blocks served the rest).
uint64_t bulletHeapAllocations();
// Called after each of those, on the allocating thread (a tracer keeping the call stack).
void setBulletHeapAllocationHook(void (*hook)());

// The bytes of the chunks taken so far: at most about twice the most Bullet held at once,
// plus a first chunk per block size it used. Under AddressSanitizer nothing is kept: every
// block comes from the heap and goes back to it, so that a use after free is still caught.
std::size_t bulletReservedBytes();
// False under AddressSanitizer.
bool bulletMemoryIsKept();

}  // namespace engine::detail
