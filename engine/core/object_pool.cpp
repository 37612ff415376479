// SPDX-License-Identifier: MIT
#include "engine/core/object_pool.hpp"

#include <algorithm>
#include <array>
#include <new>

#include "engine/core/sanitizer.hpp"

namespace engine::detail {

namespace {

constexpr std::size_t kGrain = 16;
// Components are rarely larger; anything bigger is made and freed on the heap.
constexpr std::size_t kLargest = 4096;
constexpr std::size_t kClasses = kLargest / kGrain;
// A size's first chunk, and the most one chunk may hold; between the two each new chunk is
// as large as all the size's chunks before it, so that a size whose count keeps growing
// goes to the heap a handful of times, not once for each block.
constexpr std::size_t kFirstChunk = 8u << 10;
constexpr std::size_t kLargestChunk = 256u << 10;

// Under AddressSanitizer every object goes to the heap, so that a use after a destroy is
// still caught instead of landing in a block kept for reuse.
constexpr bool kPooling = !kAddressSanitizer;

struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  FreeBlock* free = nullptr;
  char* next = nullptr;  // the unused end of the newest chunk
  char* end = nullptr;
  std::size_t reserved = 0;
};

struct Pool {
  std::array<SizeClass, kClasses> classes{};
  std::size_t reserved = 0;
  uint64_t chunks = 0;
};

Pool& pool() {
  // Never destroyed, nor its chunks: objects may be freed by other statics' destructors at
  // exit.
  static auto* p = new Pool();
  return *p;
}

std::size_t sizeClass(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

// Carves a new chunk for class `c`; false when the heap is out of memory.
bool grow(Pool& p, std::size_t c) {
  SizeClass& sc = p.classes[c];
  const std::size_t block = (c + 1) * kGrain;
  std::size_t bytes = std::clamp(sc.reserved, kFirstChunk, kLargestChunk);
  bytes = std::max(block, bytes / block * block);
  auto* chunk = static_cast<char*>(::operator new(bytes, std::nothrow));
  if (!chunk) return false;
  sc.next = chunk;
  sc.end = chunk + bytes;
  sc.reserved += bytes;
  p.reserved += bytes;
  ++p.chunks;
  return true;
}

}  // namespace

void* poolAllocate(std::size_t size) {
  if (!kPooling || size == 0 || size > kLargest) return ::operator new(size ? size : 1);
  const std::size_t c = sizeClass(size);
  Pool& p = pool();
  SizeClass& sc = p.classes[c];
  if (FreeBlock* block = sc.free) {
    sc.free = block->next;
    return block;
  }
  const std::size_t block = (c + 1) * kGrain;
  if (static_cast<std::size_t>(sc.end - sc.next) < block && !grow(p, c)) throw std::bad_alloc();
  void* made = sc.next;
  sc.next += block;
  return made;
}

void poolFree(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!kPooling || size == 0 || size > kLargest) {
    ::operator delete(block);
    return;
  }
  SizeClass& sc = pool().classes[sizeClass(size)];
  sc.free = new (block) FreeBlock{sc.free};
}

std::size_t poolReservedBytes() { return pool().reserved; }

uint64_t poolChunks() { return pool().chunks; }

bool poolIsKept() { return kPooling; }

}  // namespace engine::detail
