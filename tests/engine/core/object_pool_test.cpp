// SPDX-License-Identifier: MIT
// The object pool: freed blocks come back to the next request of their size, blocks held at
// once never overlap, and a size whose count keeps growing goes to the heap only now and
// then. This binary's operator new counts every allocation (counting_new.cpp).
#include "engine/core/object_pool.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/allocation_count.hpp"

namespace engine::detail {
namespace {

using engine::test::gAllocations;

TEST(ObjectPool, AFreedBlockIsTheNextOfItsSizeAndHeldBlocksNeitherOverlapNorMisalign) {
  if (!poolIsKept()) GTEST_SKIP() << "every block goes to the heap here";
  // 40 and 48 bytes share a size class; 64 does not.
  void* a = poolAllocate(40);
  poolFree(a, 40);
  void* b = poolAllocate(48);
  EXPECT_EQ(a, b) << "the freed block of the same size class is taken first";
  void* c = poolAllocate(64);
  EXPECT_NE(c, b);

  std::vector<unsigned char*> held;
  for (int i = 0; i < 600; ++i) {
    auto* p = static_cast<unsigned char*>(poolAllocate(48));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    std::memset(p, i & 0xff, 48);
    held.push_back(p);
  }
  for (size_t i = 0; i < held.size(); ++i) {
    for (int k = 0; k < 48; ++k) {
      ASSERT_EQ(held[i][k], i & 0xff) << "block " << i << " was written over by another";
    }
  }
  for (auto* p : held) poolFree(p, 48);
  poolFree(b, 48);
  poolFree(c, 64);
}

TEST(ObjectPool, GrowingGoesToTheHeapByChunksAndAFullRoundAgainNotAtAll) {
  if (!poolIsKept()) GTEST_SKIP() << "every block goes to the heap here";
  constexpr int kBlocks = 20000;
  // A size nothing else in this program uses, so that its free list starts empty.
  constexpr std::size_t kSize = 1000;
  std::vector<void*> held;
  held.reserve(kBlocks);
  const uint64_t chunksBefore = poolChunks();
  const long long before = gAllocations.load();
  for (int i = 0; i < kBlocks; ++i) held.push_back(poolAllocate(kSize));
  const long long first = gAllocations.load() - before;
  EXPECT_GT(first, 0);
  EXPECT_LT(first, 300) << "a block at a time would be " << kBlocks;
  EXPECT_EQ(poolChunks() - chunksBefore, static_cast<uint64_t>(first));
  // At most twice what was held, plus the first chunk.
  EXPECT_LE(poolReservedBytes(), 2u * kBlocks * 1008 + (8u << 10) + (1u << 20));

  for (void* p : held) poolFree(p, kSize);
  held.clear();
  const long long again = gAllocations.load();
  for (int i = 0; i < kBlocks; ++i) held.push_back(poolAllocate(kSize));
  EXPECT_EQ(gAllocations.load() - again, 0) << "every block came back from the last round";
  for (void* p : held) poolFree(p, kSize);
}

TEST(ObjectPool, SizesBeyondTheLargestClassGoToTheHeapEachTime) {
  const long long before = gAllocations.load();
  for (int i = 0; i < 4; ++i) {
    void* p = poolAllocate(5000);
    poolFree(p, 5000);
  }
  EXPECT_EQ(gAllocations.load() - before, 4);
}

}  // namespace
}  // namespace engine::detail
