// SPDX-License-Identifier: MIT
#include "engine/physics/bullet_memory.hpp"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

#include "engine/core/sanitizer.hpp"

namespace engine::detail {

namespace {

constexpr bool kKeeping = !kAddressSanitizer;

constexpr std::size_t kGrain = 16;
// Bullet's frequent blocks (pair caches, algorithm and manifold lists, tree nodes, proxies)
// are far smaller; a bigger one is rare and goes straight to the heap and back.
constexpr std::size_t kLargest = 2048;
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr uint32_t kUnkept = 0xffffffffu;
// A size's first chunk, and the most one chunk may hold; between the two each new chunk is
// as large as all the size's chunks before it.
constexpr std::size_t kFirstChunk = 16u << 10;
constexpr std::size_t kLargestChunk = 256u << 10;

// In front of every block, so that a free (which is given no size) finds its size. Its size
// keeps the block after it as aligned as malloc's.
struct alignas(16) Header {
  uint32_t sizeClass;
};
static_assert(sizeof(Header) == 16);

struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  FreeBlock* free = nullptr;
  char* next = nullptr;  // the unused end of the newest chunk
  char* end = nullptr;
  std::size_t reserved = 0;
};

struct Kept {
  std::mutex mutex;  // Bullet runs on the game's thread; tests may run worlds elsewhere
  std::array<SizeClass, kClasses> classes{};
  std::size_t reserved = 0;
};
Kept& kept() {
  // Never destroyed, nor its chunks: Bullet frees its last blocks from other statics'
  // destructors at exit.
  static auto* k = new Kept();
  return *k;
}

std::atomic<uint64_t> gHeapAllocations{0};
std::atomic<void (*)()> gHook{nullptr};

void* fromHeap(std::size_t bytes) {
  gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void (*hook)() = gHook.load(std::memory_order_relaxed)) hook();
  return std::malloc(bytes);
}

void* allocate(std::size_t size) {
  if (!kKeeping || size == 0 || size > kLargest) {
    void* raw = fromHeap(sizeof(Header) + std::max<std::size_t>(size, 1));
    return raw ? new (raw) Header{kUnkept} + 1 : nullptr;
  }
  const auto c = static_cast<uint32_t>((size + kGrain - 1) / kGrain - 1);
  const std::size_t stride = sizeof(Header) + (c + 1) * kGrain;
  Kept& k = kept();
  std::lock_guard lock(k.mutex);
  SizeClass& sc = k.classes[c];
  if (FreeBlock* b = sc.free) {
    sc.free = b->next;
    return b;
  }
  if (sc.next == nullptr || static_cast<std::size_t>(sc.end - sc.next) < stride) {
    std::size_t bytes = std::clamp(sc.reserved, kFirstChunk, kLargestChunk);
    bytes = std::max(stride, bytes / stride * stride);
    auto* chunk = static_cast<char*>(fromHeap(bytes));
    if (!chunk) return nullptr;
    sc.next = chunk;
    sc.end = chunk + bytes;
    sc.reserved += bytes;
    k.reserved += bytes;
  }
  auto* h = new (sc.next) Header{c};
  sc.next += stride;
  return h + 1;
}

void release(void* block) {
  if (!block) return;
  Header* h = static_cast<Header*>(block) - 1;
  if (h->sizeClass == kUnkept) {
    std::free(h);
    return;
  }
  Kept& k = kept();
  std::lock_guard lock(k.mutex);
  SizeClass& sc = k.classes[h->sizeClass];
  sc.free = new (block) FreeBlock{sc.free};
}

}  // namespace

void installBulletMemory() { btAlignedAllocSetCustom(allocate, release); }

uint64_t bulletHeapAllocations() { return gHeapAllocations.load(std::memory_order_relaxed); }

void setBulletHeapAllocationHook(void (*hook)()) { gHook.store(hook, std::memory_order_relaxed); }

bool bulletMemoryIsKept() { return kKeeping; }

std::size_t bulletReservedBytes() {
  Kept& k = kept();
  std::lock_guard lock(k.mutex);
  return k.reserved;
}

}  // namespace engine::detail
