// SPDX-License-Identifier: MIT
// The browser's store: values outlive the page, foreign and damaged items are left alone,
// and a refusing browser costs no value of the running session.
#include "engine/storage/web_storage_key_value_store.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/storage/fake_web_storage.hpp"
#include "tests/support/event_capture.hpp"

namespace engine {
namespace {

// Runs the browser store over a fake storage whose items live in a struct the fixture shares with
// each fake. A test plants items, refuses writes or switches storage off through _items, then
// calls open() and compares what the store answers with what the items hold. Calling open() again
// plays a page reload, because nothing but the items carries over. Trouble is reported as error
// events, so a capture has to exist before the open or write it watches.
constexpr const char* kPrefix = "hooprunner:";

class WebStorageStore : public ::testing::Test {
 protected:
  // A new store over the same items: what a reload of the page sees.
  std::unique_ptr<WebStorageKeyValueStore> open() {
    return std::make_unique<WebStorageKeyValueStore>(std::make_unique<test::FakeWebStorage>(_items),
                                                     kPrefix);
  }
  // Shared ownership keeps the items when a store and its fake are destroyed. gtest builds a new
  // fixture for each test, so they start out empty, available and accepting writes.
  std::shared_ptr<test::FakeWebStorageItems> _items = std::make_shared<test::FakeWebStorageItems>();
};

TEST_F(WebStorageStore, ValuesSurviveAReloadAsDecimalItemsUnderThePrefix) {
  {
    auto store = open();
    store->setInt("Cash", 1250);
    store->setInt("Level_3", 1);
    store->setInt("Min", INT_MIN);
    EXPECT_TRUE(store->isPersistent());
  }
  EXPECT_EQ(_items->items.at("hooprunner:Cash"), "1250");
  EXPECT_EQ(_items->items.at("hooprunner:Min"), std::to_string(INT_MIN));
  auto reloaded = open();
  EXPECT_EQ(reloaded->getInt("Cash"), 1250);
  EXPECT_EQ(reloaded->getInt("Level_3"), 1);
  EXPECT_EQ(reloaded->getInt("Min"), INT_MIN);
  EXPECT_FALSE(reloaded->hasKey("Level_4"));
}

TEST_F(WebStorageStore, ItemsOfOtherOwnersAreNeitherReadNorDeleted) {
  // The same key appears without a prefix, under another prefix and under the store's own; only
  // the last, 7, may be read or deleted.
  _items->items = {{"Cash", "999"}, {"other:Cash", "5"}, {"hooprunner:Cash", "7"}};
  auto store = open();
  EXPECT_EQ(store->getInt("Cash"), 7);
  store->deleteAll();
  EXPECT_FALSE(store->hasKey("Cash"));
  EXPECT_EQ(_items->items,
            (std::map<std::string, std::string>{{"Cash", "999"}, {"other:Cash", "5"}}));
}

TEST_F(WebStorageStore, ItemsThatAreNotIntegersAreNamedReadAsAbsentAndKeptUntilWritten) {
  // These include trailing letters, a fraction, a leading space, a number above the int maximum of
  // 2147483647 and a sign without digits. A lenient parser would accept some of them, reading
  // "12abc" as 12.
  const std::vector<std::string> damaged = {"", "12abc", "1.5", " 3", "99999999999", "-"};
  for (size_t i = 0; i < damaged.size(); ++i) {
    _items->items["hooprunner:Bad_" + std::to_string(i)] = damaged[i];
  }
  _items->items["hooprunner:Good"] = "-42";
  test::EventCapture errors("error");
  auto store = open();
  const std::vector<std::string> messages = errors.values("message");
  // One error for each damaged item and none for Good. The fake lists its keys in map order, so
  // messages[1] belongs to Bad_1.
  ASSERT_EQ(messages.size(), damaged.size());
  EXPECT_NE(messages[1].find("\"hooprunner:Bad_1\" holds \"12abc\""), std::string::npos)
      << messages[1];
  EXPECT_EQ(store->getInt("Good"), -42);
  for (size_t i = 0; i < damaged.size(); ++i) {
    const std::string key = "Bad_" + std::to_string(i);
    EXPECT_FALSE(store->hasKey(key)) << key;
    EXPECT_EQ(_items->items.at("hooprunner:" + key), damaged[i]) << key;
  }
  // Only a write to the same key replaces the damaged text.
  store->setInt("Bad_1", 12);
  EXPECT_EQ(_items->items.at("hooprunner:Bad_1"), "12");
}

TEST_F(WebStorageStore, ARefusedWriteIsSaidOnceAndTheSessionKeepsEveryValue) {
  auto store = open();
  store->setInt("Cash", 10);
  // Set after the first write, so 10 has been committed and the two writes below are refused.
  _items->refuseWrites = "QuotaExceededError: the quota has been exceeded";
  test::EventCapture errors("error");
  store->setInt("Cash", 20);
  store->setInt("Sound", 1);
  const std::vector<std::string> messages = errors.values("message");
  // Two writes were refused but one error is expected, and it names Cash, the first of them.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("QuotaExceededError"), std::string::npos);
  EXPECT_NE(messages[0].find("\"Cash\""), std::string::npos);
  EXPECT_FALSE(store->isPersistent());
  EXPECT_EQ(store->getInt("Cash"), 20);
  EXPECT_EQ(store->getInt("Sound"), 1);
  // What had been committed before the refusal is still there for the next page.
  _items->refuseWrites.clear();
  // A new store sees 10, not 20, because the refused write never reached the items.
  EXPECT_EQ(open()->getInt("Cash"), 10);
}

TEST_F(WebStorageStore, WithoutStorageTheStoreWorksInMemoryAndSaysSo) {
  _items->available = false;
  // Planted directly in the items to show that a store without storage does not touch them: after
  // its own write and deleteAll, the 5 must still be there.
  _items->items["hooprunner:Cash"] = "5";
  test::EventCapture errors("error");
  auto store = open();
  const std::vector<std::string> messages = errors.values("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("not available"), std::string::npos);
  EXPECT_FALSE(store->isPersistent());
  store->setInt("Cash", 8);
  store->deleteAll();
  EXPECT_FALSE(store->hasKey("Cash"));
  EXPECT_EQ(_items->items.at("hooprunner:Cash"), "5");
}

}  // namespace
}  // namespace engine
