// SPDX-License-Identifier: MIT
// Behaviour every key-value store shares, run against each implementation.
#include "engine/storage/key_value_store.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "engine/core/event_log.hpp"
#include "engine/storage/memory_key_value_store.hpp"
#include "engine/storage/overlay_key_value_store.hpp"
#include "engine/storage/sqlite_key_value_store.hpp"
#include "engine/storage/web_storage_key_value_store.hpp"
#include "tests/engine/storage/fake_web_storage.hpp"
#include "tests/engine/storage/temp_dir.hpp"

namespace engine {
namespace {

// Runs one set of typed tests against four kinds of store, so that each typed test states a rule
// they share. Each factory builds one kind; the fixture calls it in SetUp and hands the result to
// the test body through store(). The plain tests at the end cover what belongs to one place: the
// program-wide current store, seeding of the memory store, and an overlay's separation from the
// store below it. Two tests listen to EventLog with lambdas that capture locals by reference, so
// they remove the listener before those locals go away.
struct MemoryFactory {
  std::unique_ptr<KeyValueStore> make(const test::TempDir&) {
    return std::make_unique<MemoryKeyValueStore>();
  }
};

struct SqliteFactory {
  std::unique_ptr<KeyValueStore> make(const test::TempDir& dir) {
    return SqliteKeyValueStore::open(dir.file("prefs.sqlite3"));
  }
};

template <class Factory>
class KeyValueStoreContract : public ::testing::Test {
 protected:
  void SetUp() override {
    _store = Factory().make(_dir);
    // The SQLite factory can return null. A fatal failure in SetUp makes gtest skip the test body,
    // so store() is not called on a null pointer.
    ASSERT_NE(_store, nullptr);
  }
  KeyValueStore& store() { return *_store; }

  // Declared before _store so that it is destroyed after it: the database is closed before its
  // directory is removed.
  test::TempDir _dir;
  std::unique_ptr<KeyValueStore> _store;
};

struct WebStorageFactory {
  std::unique_ptr<KeyValueStore> make(const test::TempDir&) {
    return std::make_unique<WebStorageKeyValueStore>(
        std::make_unique<test::FakeWebStorage>(std::make_shared<test::FakeWebStorageItems>()),
        "hooprunner:");
  }
};

// Over a store that already holds values, which must hide behind deletes like its own.
struct OverlayFactory {
  std::unique_ptr<KeyValueStore> make(const test::TempDir&) {
    // One test's overlay is gone before the next test makes its own.
    static std::unique_ptr<MemoryKeyValueStore> below;
    // The overlay is built on a reference, so the static pointer keeps the lower store alive after
    // make returns. The fresh store on each call drops what the last test saw. CashAmount and
    // Level_1 must stay out of the seed, because tests here expect them to be absent.
    below = std::make_unique<MemoryKeyValueStore>(
        MemoryKeyValueStore::Values{{"ModelSkin_2", 9}, {"Level_2", 1}, {"soundOn", 1}});
    return std::make_unique<OverlayKeyValueStore>(*below);
  }
};

using Implementations =
    ::testing::Types<MemoryFactory, SqliteFactory, WebStorageFactory, OverlayFactory>;
TYPED_TEST_SUITE(KeyValueStoreContract, Implementations);

TYPED_TEST(KeyValueStoreContract, AbsentKeyReadsZeroOrTheGivenDefault) {
  EXPECT_EQ(this->store().getInt("CashAmount"), 0);
  EXPECT_EQ(this->store().getInt("CashAmount", 7), 7);
  EXPECT_FALSE(this->store().hasKey("CashAmount"));
}

TYPED_TEST(KeyValueStoreContract, WriteThenOverwrite) {
  KeyValueStore& s = this->store();
  s.setInt("currentLevel", 3);
  EXPECT_TRUE(s.hasKey("currentLevel"));
  // The default 99 differs from the stored 3, so a read that wrongly fell back to the default
  // would fail.
  EXPECT_EQ(s.getInt("currentLevel", 99), 3);
  s.setInt("currentLevel", 4);
  EXPECT_EQ(s.getInt("currentLevel"), 4);
  // A stored zero is present, unlike an absent key.
  s.setInt("soundOn", 0);
  EXPECT_TRUE(s.hasKey("soundOn"));
  EXPECT_EQ(s.getInt("soundOn", 1), 0);
}

TYPED_TEST(KeyValueStoreContract, DeleteOneKeyLeavesTheOthers) {
  KeyValueStore& s = this->store();
  s.setInt("Level_1", 1);
  s.setInt("Level_2", 1);
  s.deleteKey("Level_1");
  EXPECT_FALSE(s.hasKey("Level_1"));
  EXPECT_EQ(s.getInt("Level_1"), 0);
  EXPECT_EQ(s.getInt("Level_2"), 1);
  s.deleteKey("neverWritten");  // harmless
  // A deleted key can be written again; over the overlay, this write must win over the earlier
  // delete.
  s.setInt("Level_1", 5);
  EXPECT_EQ(s.getInt("Level_1"), 5);
}

TYPED_TEST(KeyValueStoreContract, DeleteAllEmptiesTheStore) {
  KeyValueStore& s = this->store();
  for (int i = 0; i < 6; ++i) s.setInt("ModelSkin_" + std::to_string(i), i);
  // In the overlay, ModelSkin_2 exists twice, as 2 from the loop and as the seeded 9 below. Both
  // must be hidden, or hasKey would still find the lower one.
  s.deleteAll();
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(s.hasKey("ModelSkin_" + std::to_string(i)));
  s.setInt("ModelSkin_0", 1);
  EXPECT_EQ(s.getInt("ModelSkin_0"), 1);
}

TYPED_TEST(KeyValueStoreContract, KeepsEveryIntExactly) {
  KeyValueStore& s = this->store();
  const std::vector<int> values = {INT_MIN, INT_MIN + 1, -1,          0,      1,
                                   255,     65536,       INT_MAX - 1, INT_MAX};
  for (size_t i = 0; i < values.size(); ++i) s.setInt("v" + std::to_string(i), values[i]);
  for (size_t i = 0; i < values.size(); ++i) {
    // The default 12345 is not among the values, so a lost key cannot pass as a stored one.
    EXPECT_EQ(s.getInt("v" + std::to_string(i), 12345), values[i]) << "index " << i;
  }
}

TYPED_TEST(KeyValueStoreContract, KeysAreTakenLiterally) {
  KeyValueStore& s = this->store();
  const std::vector<std::string> keys = {
      "it's", "say \"hi\"",    "'); DROP TABLE kv; --",        "Niveau_é", "レベル_1", "emoji 🏀",
      "",     "with\nnewline", std::string("nul\0inside", 10), "%s%n",     "Level_1 "};
  // Values start at 100, so none equals the 0 that an absent key reads. Being distinct, they also
  // show when two keys were merged into one: the later write would replace the earlier value.
  for (size_t i = 0; i < keys.size(); ++i) s.setInt(keys[i], static_cast<int>(i) + 100);
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(s.getInt(keys[i]), static_cast<int>(i) + 100) << "key index " << i;
  }
  // Near-misses are other keys.
  EXPECT_FALSE(s.hasKey("Level_1"));
  // The key with the embedded NUL is ten characters long, 3 + 1 + 6. A store that cut keys at the
  // NUL would have saved it as "nul".
  EXPECT_FALSE(s.hasKey("nul"));
}

TYPED_TEST(KeyValueStoreContract, EveryWriteIsAnEvent) {
  std::vector<Json> events;
  int id = EventLog::addListener([&](const EventLine& entry) {
    const Json& e = entry.json();
    if (e["event"] == "kv_write") events.push_back(e);
  });
  KeyValueStore& s = this->store();
  s.setInt("CashAmount", 150);
  s.setInt("CashAmount", 150);  // an unchanged value is still a write the game made
  s.setInt("soundOn", -2);
  s.deleteKey("soundOn");
  s.deleteAll();
  // Removed before the assertions, because ASSERT_EQ returns from the test on failure and would
  // leave a listener that refers to the dead events vector.
  EventLog::removeListener(id);

  // Three setInt calls give three events; deleteKey and deleteAll add no kv_write.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["key"], "CashAmount");
  EXPECT_EQ(events[0]["value"], 150);
  EXPECT_EQ(events[1]["key"], "CashAmount");
  EXPECT_EQ(events[2]["key"], "soundOn");
  EXPECT_EQ(events[2]["value"], -2);
  EXPECT_TRUE(events[0].contains("frame"));
}

TEST(KeyValueStore, CurrentIsWhatTheProgramSet) {
  KeyValueStore* before = KeyValueStore::current();
  MemoryKeyValueStore store;
  KeyValueStore::setCurrent(&store);
  KeyValueStore::current()->setInt("totalLevelsPassed", 2);
  EXPECT_EQ(store.getInt("totalLevelsPassed"), 2);
  // The store is a local, so the earlier pointer must be put back before it is destroyed. The
  // check above is an EXPECT, which lets this line run even when it fails.
  KeyValueStore::setCurrent(before);
}

TEST(MemoryKeyValueStore, SeededValuesAreReadableAndNotLoggedAsWrites) {
  int writes = 0;
  // Registered before the store is built, because the seeding happens in the constructor.
  int id = EventLog::addListener([&](const EventLine& entry) {
    const Json& e = entry.json();
    writes += e["event"] == "kv_write";
  });
  MemoryKeyValueStore store(MemoryKeyValueStore::Values{{"CashAmount", 40}});
  EventLog::removeListener(id);
  EXPECT_EQ(store.getInt("CashAmount"), 40);
  EXPECT_FALSE(store.isPersistent());
  EXPECT_EQ(writes, 0);
}

TEST(OverlayKeyValueStore, ReadsThroughAndLeavesTheStoreBelowAsItWas) {
  test::TempDir dir;
  auto below = SqliteKeyValueStore::open(dir.file("prefs.sqlite3"));
  ASSERT_NE(below, nullptr);
  below->setInt("CashAmount", 120);
  below->setInt("Level_1", 1);
  below->setInt("currentLevel", 2);

  OverlayKeyValueStore overlay(*below);
  EXPECT_FALSE(overlay.isPersistent());
  EXPECT_FALSE(overlay.changed());
  EXPECT_EQ(overlay.getInt("CashAmount"), 120) << "what the store holds shows through";
  // Neither store has this key, so the caller's default 7 must come through both layers.
  EXPECT_EQ(overlay.getInt("GiftFilledPercent", 7), 7);

  overlay.setInt("CashAmount", 450);
  overlay.setInt("GiftFilledPercent", 30);
  overlay.deleteKey("Level_1");
  EXPECT_TRUE(overlay.changed());
  EXPECT_EQ(overlay.getInt("CashAmount"), 450);
  EXPECT_FALSE(overlay.hasKey("Level_1"));
  // A value written below later still shows where the overlay did not touch it.
  below->setInt("currentLevel", 3);
  EXPECT_EQ(overlay.getInt("currentLevel"), 3);
  // Must hide keys held only below, such as currentLevel, as well as those the overlay wrote
  // itself.
  overlay.deleteAll();
  EXPECT_FALSE(overlay.hasKey("currentLevel"));
  EXPECT_FALSE(overlay.hasKey("CashAmount"));

  // The lower store keeps 120, not the overlay's 450, and still has Level_1 after the overlay's
  // deletes. Its currentLevel is 3 only because the test wrote that to it directly.
  EXPECT_EQ(below->getInt("CashAmount"), 120);
  EXPECT_EQ(below->getInt("Level_1"), 1);
  EXPECT_EQ(below->getInt("currentLevel"), 3);
  EXPECT_FALSE(below->hasKey("GiftFilledPercent"));
}

}  // namespace
}  // namespace engine
