// SPDX-License-Identifier: MIT
// Callback: what a callback captures lives exactly as long as the callback and its copies,
// calls reach it with their arguments, and making one allocates nothing once the object pool
// has grown (std::function took a heap block for anything over two pointers).
#include "engine/core/callback.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/object_pool.hpp"
#include "tests/support/allocation_count.hpp"

namespace engine {
namespace {

using engine::test::gAllocations;

// Captures of both kinds: one kept in place, one too large for it (from the pool).
struct Small {
  std::shared_ptr<int> counter;
  int operator()(int add) { return *counter += add; }
};
struct Large {
  std::shared_ptr<int> counter;
  std::array<char, 200> padding{};
  int operator()(int add) { return *counter += add; }
};

template <class F>
void checkLifetimeAndCalls() {
  auto counter = std::make_shared<int>(0);
  {
    Callback<int(int)> a = F{counter};
    ASSERT_TRUE(a);
    EXPECT_EQ(a(2), 2);
    Callback<int(int)> b = a;  // a copy holds a copy of the capture
    EXPECT_EQ(counter.use_count(), 3);
    EXPECT_EQ(b(3), 5) << "both call into the same counter";
    Callback<int(int)> c = std::move(a);
    EXPECT_FALSE(a) << "a moved-from callback is empty";
    EXPECT_EQ(counter.use_count(), 3) << "a move copies no capture";
    EXPECT_EQ(c(1), 6);
    b = nullptr;
    EXPECT_EQ(counter.use_count(), 2);
    c = b;  // assigning an empty one releases what was held
    EXPECT_FALSE(c);
  }
  EXPECT_EQ(counter.use_count(), 1) << "every copy of the capture was destroyed";
}

TEST(Callback, CapturesLiveAsLongAsTheCallbackAndItsCopiesInPlaceOrFromThePool) {
  static_assert(sizeof(Small) <= Callback<int(int)>::kInline);
  static_assert(sizeof(Large) > Callback<int(int)>::kInline);
  checkLifetimeAndCalls<Small>();
  checkLifetimeAndCalls<Large>();
}

TEST(Callback, MadeFromNothingItIsEmpty) {
  EXPECT_FALSE(Callback<void()>());
  EXPECT_FALSE(Callback<void()>(nullptr));
  EXPECT_FALSE(Callback<void()>(std::function<void()>()));
  void (*none)() = nullptr;
  EXPECT_FALSE(Callback<void()>(none));
  EXPECT_TRUE(Callback<void()>(std::function<void()>([] {})));
  EXPECT_TRUE(Callback<void()>([] {}));
}

TEST(Callback, ArgumentsAndResultsPassThroughAsDeclared) {
  std::string seen;
  Callback<void(const std::string&)> write = [&seen](const std::string& s) { seen = s; };
  write("hoops");
  EXPECT_EQ(seen, "hoops");
  Callback<std::unique_ptr<int>(std::unique_ptr<int>)> twice = [](std::unique_ptr<int> p) {
    *p *= 2;
    return p;
  };
  EXPECT_EQ(*twice(std::make_unique<int>(21)), 42) << "a move-only argument is moved through";
}

TEST(Callback, MakingAndCopyingOneAllocatesNothingOnceThePoolHasGrown) {
  if (!detail::poolIsKept()) GTEST_SKIP() << "every block goes to the heap here";
  auto counter = std::make_shared<int>(0);
  // Warm the pool's block for the large capture.
  { Callback<int(int)> warm = Large{counter}; }
  const long long before = gAllocations.load();
  for (int i = 0; i < 100; ++i) {
    Callback<int(int)> small = Small{counter};
    Callback<int(int)> large = Large{counter};
    Callback<int(int)> copy = large;
    small(1);
    copy(1);
  }
  EXPECT_EQ(gAllocations.load() - before, 0);
  EXPECT_EQ(*counter, 200);
}

}  // namespace
}  // namespace engine
