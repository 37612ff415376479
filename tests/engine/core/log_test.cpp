// SPDX-License-Identifier: MIT
// The log's listeners when the list changes while a line is being told to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.hpp"

using engine::Log;
using engine::LogLevel;

namespace {

// A listener that removes another (or itself) or adds one while a line is being told: the
// removed one is not called again, the added one first hears the next line.
TEST(Log, ListenersChangedDuringALineTakeEffectSafely) {
  std::vector<std::string> calls;
  std::vector<int> ids;
  int second = 0, self = 0;
  bool changed = false;
  ids.push_back(Log::addListener([&](LogLevel, std::string_view message) {
    calls.push_back("first " + std::string(message));
    if (changed) return;
    changed = true;
    Log::removeListener(second);
    ids.push_back(Log::addListener(
        [&](LogLevel, std::string_view m) { calls.push_back("added " + std::string(m)); }));
  }));
  second = ids.emplace_back(Log::addListener(
      [&](LogLevel, std::string_view m) { calls.push_back("second " + std::string(m)); }));
  self = ids.emplace_back(Log::addListener([&](LogLevel, std::string_view m) {
    calls.push_back("self " + std::string(m));
    // Its captures are read after the removal: the callable must still be alive.
    Log::removeListener(self);
    calls.push_back("self after removal " + std::string(m));
  }));
  Log::write(LogLevel::Debug, "one");
  Log::write(LogLevel::Debug, "two");
  for (int id : ids) Log::removeListener(id);
  Log::write(LogLevel::Debug, "three");
  EXPECT_EQ(calls, (std::vector<std::string>{"first one", "self one", "self after removal one",
                                             "first two", "added two"}));
}

}  // namespace
