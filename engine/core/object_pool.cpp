// SPDX-License-Identifier: MIT
#include "engine/core/object_pool.hpp"

#include <array>
#include <new>

#include "engine/core/sanitizer.hpp"

namespace engine::detail {

namespace {

constexpr std::size_t kGrain = 16;
// Components are rarely larger; anything bigger is made and freed on the heap.
constexpr std::size_t kLargest = 4096;
constexpr std::size_t kClasses = kLargest / kGrain;

// Under AddressSanitizer every object goes to the heap, so that a use after a destroy is
// still caught instead of landing in a block kept for reuse.
constexpr bool kPooling = !kAddressSanitizer;

struct FreeBlock {
  FreeBlock* next;
};

std::array<FreeBlock*, kClasses>& freeLists() {
  // Never destroyed: objects may be freed by other statics' destructors at exit.
  static auto* lists = new std::array<FreeBlock*, kClasses>{};
  return *lists;
}

std::size_t sizeClass(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

}  // namespace

void* poolAllocate(std::size_t size) {
  if (!kPooling || size == 0 || size > kLargest) return ::operator new(size ? size : 1);
  const std::size_t c = sizeClass(size);
  FreeBlock*& head = freeLists()[c];
  if (FreeBlock* block = head) {
    head = block->next;
    return block;
  }
  return ::operator new((c + 1) * kGrain);
}

void poolFree(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!kPooling || size == 0 || size > kLargest) {
    ::operator delete(block);
    return;
  }
  FreeBlock*& head = freeLists()[sizeClass(size)];
  head = new (block) FreeBlock{head};
}

}  // namespace engine::detail
