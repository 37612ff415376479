// SPDX-License-Identifier: MIT
// The SQLite store: values survive reopening and kills; damaged files are set aside.
#include "engine/storage/sqlite_key_value_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>
#include <vector>

#include "tests/engine/storage/temp_dir.hpp"
#include "tests/support/event_capture.hpp"
#include "tests/support/log_capture.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Checks the SQLite store against real files, mostly by closing a store and opening the path
// again, since a second open shows what reached the file. rawExec and rawQuery use their own
// connection beside the store, to plant schemas and values that setInt cannot produce or to read
// what was committed. A damaged file must be renamed to a numbered .corrupt copy and replaced by
// an empty store, while a file that merely cannot be written stays in place and its values are
// served from memory. Log and event captures are created before the open they watch.
void rawExec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // The message is copied before SQLite frees it, and the connection is closed before the last
  // assertion, which returns on failure.
  std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Gives the first column of the first row as text, or an empty string when the statement does not
// compile or yields no row. The text is copied into out before finalize, which ends the life of
// SQLite's buffer.
std::string rawQuery(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

TEST(SqliteKeyValueStore, KeepsEveryValueAcrossReopen) {
  test::TempDir dir;
  const std::string path = dir.file("data/nested/prefs.sqlite3");  // parents created on demand
  std::map<std::string, int> expected;
  {
    auto store = SqliteKeyValueStore::open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->isPersistent());
    for (int i = 0; i < 200; ++i) {
      std::string key = "Level_" + std::to_string(i);
      // The formula covers both signs: Level_27 gets 999 - 1000 = -1 and Level_28 gets 1036 - 1000
      // = 36.
      store->setInt(key, i * 37 - 1000);
      expected[key] = i * 37 - 1000;
    }
    store->setInt("Level_5", 55);
    expected["Level_5"] = 55;
    store->deleteKey("Level_6");
    expected.erase("Level_6");
  }
  auto store = SqliteKeyValueStore::open(path);
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->movedAsidePath().empty());
  for (const auto& [key, value] : expected) EXPECT_EQ(store->getInt(key), value) << key;
  EXPECT_FALSE(store->hasKey("Level_6"));

  store->deleteAll();
  // Closes the store before the next open. Assignment alone would run open first, while the old
  // connection still held the file.
  store.reset();
  store = SqliteKeyValueStore::open(path);
  EXPECT_FALSE(store->hasKey("Level_0"));
}

TEST(SqliteKeyValueStore, UsesWriteAheadLogging) {
  test::TempDir dir;
  const std::string path = dir.file("prefs.sqlite3");
  auto store = SqliteKeyValueStore::open(path);
  store->setInt("a", 1);
  // WAL mode is recorded in the database file, so a separate connection reports it too.
  EXPECT_EQ(rawQuery(path, "PRAGMA journal_mode"), "wal");
  // Committed, so another connection sees it while the store is still open.
  EXPECT_EQ(rawQuery(path, "SELECT value FROM kv WHERE key = 'a'"), "1");
}

// A child writes an increasing counter and reports each value once setInt has returned;
// it is killed at a random moment. Every reported value must be in the file.
TEST(SqliteKeyValueStore, KillNineLosesNoAcknowledgedWrite) {
  test::TempDir dir;
  const std::string path = dir.file("prefs.sqlite3");
  constexpr int kSlots = 16;
  // The fixed seed repeats the same kill counts and delays on each run, although process
  // scheduling still varies. The file is shared by all rounds, so each child carries on from the
  // counter its predecessor left.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 5; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      auto store = SqliteKeyValueStore::open(path);
      // _exit ends the child without running the destructors and exit handlers it inherited from
      // the test process.
      if (!store) _exit(3);
      int start = store->getInt("counter");
      for (int i = start + 1; i < start + 10'000'000; ++i) {
        // The slot is written before the counter, so a stored counter of i implies that the slot
        // for i was stored as well.
        store->setInt("slot_" + std::to_string(i % kSlots), i);
        store->setInt("counter", i);
        // Sent only after both setInt calls have returned, which is what makes it an
        // acknowledgement. An int is far below the pipe's atomic write size, so a kill cannot
        // leave half a number in the pipe.
        if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(4);
      }
      _exit(0);
    }
    // The parent must drop its copy of the write end, or the reading loop after the kill would
    // never see end of file and would hang.
    close(pipeFds[1]);
    const int killAfter = std::uniform_int_distribution<int>(50, 1500)(rng);
    int acknowledged = -1;
    int reads = 0;
    int value = 0;
    while (reads < killAfter && read(pipeFds[0], &value, sizeof value) == sizeof value) {
      acknowledged = value;
      ++reads;
    }
    // A further wait of up to 3 ms lets the kill land at different points of the child's write
    // cycle.
    usleep(std::uniform_int_distribution<int>(0, 3000)(rng));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Exit codes 3 and 4 mean that the child failed to open the store or to write to the pipe; the
    // round counts only if the signal ended it.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own, status " << status;
    // The pipe still holds what was acknowledged before the kill.
    while (read(pipeFds[0], &value, sizeof value) == sizeof value) acknowledged = value;
    close(pipeFds[0]);
    ASSERT_GT(acknowledged, 0);

    test::LogCapture log;
    auto store = SqliteKeyValueStore::open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->movedAsidePath().empty()) << "a killed writer left a damaged file";
    EXPECT_TRUE(log.problems().empty());
    const int counter = store->getInt("counter");
    // At most one write after the last acknowledgement can have completed.
    EXPECT_GE(counter, acknowledged) << "round " << round;
    // After acknowledging n the child can store n + 1, but it must put n + 1 into the pipe before
    // it stores n + 2. As the pipe has been drained, the counter can be ahead by one at most.
    EXPECT_LE(counter, acknowledged + 1) << "round " << round;
    for (int s = 0; s < kSlots; ++s) {
      // The largest value not above acknowledged that belongs to slot s. With acknowledged 100 and
      // s 5, 95 % 16 is 15, giving 85, and 85 % 16 is 5. Adding kSlots before the second remainder
      // keeps the result from going negative when acknowledged is smaller than s.
      int latestAcked = acknowledged - ((acknowledged - s) % kSlots + kSlots) % kSlots;
      // Counting starts at 1, so a result of zero or less means that no acknowledged write has
      // reached this slot yet.
      if (latestAcked <= 0) continue;
      int stored = store->getInt("slot_" + std::to_string(s));
      // May exceed latestAcked, since the one unacknowledged write may have landed in this slot.
      EXPECT_GE(stored, latestAcked) << "slot " << s << " round " << round;
      EXPECT_EQ(((stored % kSlots) + kSlots) % kSlots, s);
    }
  }
}

// Writes a valid store with enough rows to span several pages, then closes it.
void writeValidStore(const std::string& path, int rows) {
  // The store closes on return. When the last connection closes, SQLite moves the write-ahead log
  // into the main file, so callers that read or cut the raw bytes find the rows there.
  auto store = SqliteKeyValueStore::open(path);
  ASSERT_NE(store, nullptr);
  for (int i = 0; i < rows; ++i)
    store->setInt("key_" + std::to_string(i) + std::string(40, 'x'), i);
}

// One way to spoil the file, with a piece of text the resulting warning must contain. damage is a
// plain function pointer, so the lambdas in the table cannot capture anything.
struct DamageCase {
  const char* name;
  void (*damage)(const std::string& path);
  const char* reasonFragment;
};

const DamageCase kDamageCases[] = {
    {"Garbage",
     [](const std::string& p) {
       std::mt19937 rng(7);
       std::string bytes(8192, '\0');
       for (char& c : bytes) c = static_cast<char>(rng());
       test::writeBytes(p, bytes);
     },
     "not a database"},
    {"PlainText", [](const std::string& p) { test::writeBytes(p, "soundOn=1\nCashAmount=40\n"); },
     "not a database"},
    {"Truncated",
     [](const std::string& p) {
       writeValidStore(p, 600);
       std::string bytes = test::readBytes(p);
       ASSERT_GT(bytes.size(), 3u * 4096);
       // Half of a whole number of 4096-byte pages is a multiple of 2048, so the extra 100 bytes
       // make the cut fall inside a page: 40960 bytes would become 20580, five pages and 100
       // bytes.
       test::writeBytes(p, bytes.substr(0, bytes.size() / 2 + 100));
     },
     ""},
    {"ZeroedPage",
     [](const std::string& p) {
       writeValidStore(p, 600);
       std::string bytes = test::readBytes(p);
       ASSERT_GT(bytes.size(), 3u * 4096);
       // Clears the second page only. The first page, with the file header, stays intact, so the
       // file still looks like a database.
       std::fill(bytes.begin() + 4096, bytes.begin() + 2 * 4096, '\0');
       test::writeBytes(p, bytes);
     },
     ""},
    {"OtherSchema",
     [](const std::string& p) {
       rawExec(p,
               "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores "
               "VALUES ('a', 1);");
     },
     "unexpected schema"},
    {"OurTableWrongColumns",
     [](const std::string& p) {
       // With a table named kv and user_version 1, the expected complaint is about the columns,
       // not about the schema as in the case before.
       rawExec(p,
               "CREATE TABLE kv (key TEXT PRIMARY KEY, value TEXT, extra INTEGER); "
               "PRAGMA user_version = 1;");
     },
     "unexpected columns"},
    {"NonIntegerValue",
     [](const std::string& p) {
       writeValidStore(p, 3);
       // SQLite keeps text that does not look like a number as text even in an integer column, so
       // the insert succeeds and the store has to notice it on opening.
       rawExec(p, "INSERT INTO kv VALUES ('CashAmount', 'lots');");
     },
     "CashAmount"},
    {"ValueBeyond32Bits",
     [](const std::string& p) {
       writeValidStore(p, 3);
       // SQLite integers have 64 bits, so this is stored intact, but it lies above 2147483647, the
       // largest value getInt can return.
       rawExec(p, "INSERT INTO kv VALUES ('CashAmount', 5000000000);");
     },
     "CashAmount"},
};

class SqliteKeyValueStoreDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(SqliteKeyValueStoreDamage, MovesTheFileAsideAndStartsFresh) {
  test::TempDir dir;
  const std::string path = dir.file("prefs.sqlite3");
  GetParam().damage(path);
  // An ASSERT inside a damage function returns only from that function, so the test has to stop
  // itself when the damage could not be made.
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const std::string damaged = test::readBytes(path);

  test::LogCapture log;
  test::EventCapture errors("error");
  auto store = SqliteKeyValueStore::open(path);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->movedAsidePath(), path + ".corrupt-1");
  // Comparing inside EXPECT_TRUE makes a failure print the short message and not kilobytes of
  // binary data.
  EXPECT_TRUE(test::readBytes(path + ".corrupt-1") == damaged) << "the damaged file was altered";
  ASSERT_EQ(log.problems().size(), 1u);
  const std::string warning = log.problems()[0];
  EXPECT_NE(warning.find(path), std::string::npos) << warning;
  EXPECT_NE(warning.find(GetParam().reasonFragment), std::string::npos) << warning;
  const std::vector<std::string> messages = errors.values("message");
  ASSERT_EQ(messages.size(), 1u);
  // The error event must carry the same text as the one logged warning.
  EXPECT_EQ(messages[0], warning);

  // The fresh store is empty, works, and keeps its values.
  EXPECT_FALSE(store->hasKey("key_0" + std::string(40, 'x')));
  EXPECT_FALSE(store->hasKey("CashAmount"));
  store->setInt("CashAmount", 12);
  store.reset();
  store = SqliteKeyValueStore::open(path);
  EXPECT_TRUE(store->movedAsidePath().empty());
  EXPECT_EQ(store->getInt("CashAmount"), 12);
}

INSTANTIATE_TEST_SUITE_P(Cases, SqliteKeyValueStoreDamage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(SqliteKeyValueStore, EarlierCopiesAndCompanionFilesAreKept) {
  test::TempDir dir;
  const std::string path = dir.file("prefs.sqlite3");
  test::writeBytes(path, "first damaged file, not a database at all....");
  test::writeBytes(path + ".corrupt-1", "older copy");
  test::writeBytes(path + "-wal", "stale wal");
  test::LogCapture log;
  auto store = SqliteKeyValueStore::open(path);
  ASSERT_NE(store, nullptr);
  // The name ending in 1 is taken, so the next free number is used and the older copy is not
  // overwritten.
  EXPECT_EQ(store->movedAsidePath(), path + ".corrupt-2");
  EXPECT_EQ(test::readBytes(path + ".corrupt-1"), "older copy");
  // The log file moves along under the same number. Left behind, it would sit where the fresh
  // database keeps its own log.
  EXPECT_EQ(test::readBytes(path + ".corrupt-2-wal"), "stale wal");
  EXPECT_NE(test::readBytes(path + ".corrupt-2").find("first damaged"), std::string::npos);
}

TEST(SqliteKeyValueStore, FallsBackToMemoryWhenNoFileCanBeCreated) {
  test::TempDir dir;
  // A regular file where a directory should be: no store can be created under it.
  test::writeBytes(dir.file("blocker"), "x");
  const std::string path = dir.file("blocker/prefs.sqlite3");

  test::LogCapture log;
  test::EventCapture errors("error");
  EXPECT_EQ(SqliteKeyValueStore::open(path), nullptr);
  auto store = SqliteKeyValueStore::openOrFallback(path);
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->isPersistent());
  store->setInt("soundOn", 1);
  EXPECT_EQ(store->getInt("soundOn"), 1);

  const std::vector<std::string> messages = errors.values("message");
  // The two open calls report two errors between them, and the second has to name the path and say
  // that values are held in memory.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[1].find(path), std::string::npos);
  EXPECT_NE(messages[1].find("in memory"), std::string::npos) << messages[1];
  ASSERT_EQ(log.problems().size(), 2u);
  EXPECT_EQ(log.lines().back().level, LogLevel::Error);
}

TEST(SqliteKeyValueStore, ReadOnlyFileIsKeptAndItsValuesStillRead) {
  // File permissions do not stop root from writing, so the case could not arise.
  if (geteuid() == 0) GTEST_SKIP() << "root can write any file";
  test::TempDir dir;
  const std::string path = dir.file("prefs.sqlite3");
  writeValidStore(path, 0);
  {
    auto store = SqliteKeyValueStore::open(path);
    store->setInt("CashAmount", 90);
  }
  fs::permissions(path, fs::perms::owner_read);
  test::LogCapture log;
  auto store = SqliteKeyValueStore::openOrFallback(path);
  // Write permission returns only after the open, by which time the store has settled on memory;
  // isPersistent must still be false.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(store->isPersistent());
  EXPECT_EQ(store->getInt("CashAmount"), 90);
  EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
}

// A save on a disk that is full, or in a folder that became read-only, is not damaged: it
// stays where it is, its values are what the game starts with, and nothing says "first
// launch". The next start with space or rights back finds every value.
TEST(SqliteKeyValueStore, AFullOrReadOnlyDiskKeepsTheSaveAndItsValues) {
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "full");
    test::SmallDisk disk(512 * 1024);
    // GTEST_SKIP returns from the whole test, so without a mounted disk neither pass is run.
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    const std::string path = disk.file("prefs.sqlite3");
    {
      auto store = SqliteKeyValueStore::open(path);
      ASSERT_NE(store, nullptr);
      store->setInt("CashAmount", 90);
      store->setInt("Level_3", 1);
    }
    // The store above must be closed by now, because Linux refuses a read-only remount while a
    // file is open for writing. fill must report that the disk really refused more data, or the
    // full case would prove nothing.
    ASSERT_TRUE(readOnly ? disk.remount(true) : disk.fill());

    test::LogCapture log;
    test::EventCapture errors("error");
    auto store = SqliteKeyValueStore::openOrFallback(path);
    EXPECT_FALSE(store->isPersistent());
    EXPECT_EQ(store->getInt("CashAmount"), 90);
    EXPECT_EQ(store->getInt("Level_3"), 1);
    EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
    const std::vector<std::string> messages = errors.values("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("kept in memory"), std::string::npos) << messages[0];
    // The session goes on with its changes in memory.
    store->setInt("CashAmount", 95);
    EXPECT_EQ(store->getInt("CashAmount"), 95);
    // Ends the memory session before the disk is made writable again and the file reopened.
    store.reset();

    // freeSpace returns nothing, so the comma expression supplies the true that the assertion
    // needs.
    ASSERT_TRUE(readOnly ? disk.remount(false) : (disk.freeSpace(), true));
    auto again = SqliteKeyValueStore::open(path);
    ASSERT_NE(again, nullptr);
    // The file still has 90: the 95 from the session in memory was not written back.
    EXPECT_EQ(again->getInt("CashAmount"), 90);
    EXPECT_EQ(again->getInt("Level_3"), 1);
    EXPECT_TRUE(again->movedAsidePath().empty());
  }
}

TEST(SqliteKeyValueStore, OpenOrFallbackGivesTheFileStoreWhenItCan) {
  test::TempDir dir;
  test::LogCapture log;
  auto store = SqliteKeyValueStore::openOrFallback(dir.file("prefs.sqlite3"));
  // A usable path gives the persistent store, and the log must hold no problems.
  EXPECT_TRUE(store->isPersistent());
  EXPECT_TRUE(log.problems().empty());
}

}  // namespace
}  // namespace engine
