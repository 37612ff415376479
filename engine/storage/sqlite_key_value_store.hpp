// SPDX-License-Identifier: MIT
// The key-value store kept in a SQLite file, so that settings and progress survive a
// restart, a crash or a kill.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/storage/key_value_store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteKeyValueStore final : public KeyValueStore {
 public:
  // Opens the store at `path`, creating it and its parent directories when needed. A file
  // whose content is damaged (not a database, failed integrity check, another schema) is
  // renamed to "<path>.corrupt-<n>" (with its -wal and -shm) so that nothing in it is
  // destroyed, a warning and an "error" event name it, and a fresh store starts. A file
  // that only cannot be used now (full disk, I/O error, lock, read-only folder) stays where
  // it is and open fails. Null when no store can be opened (logged as an error).
  static std::unique_ptr<SqliteKeyValueStore> open(const std::string& path);
  // What the game uses: open(), or when even that fails, a memory store seeded with what
  // the file still lets us read (read-only, or immutable when SQLite cannot create its
  // companion files, as on a full disk or in a read-only folder), and an error saying so
  // and that changes will not be kept.
  // Never null; isPersistent() tells which one it is.
  static std::unique_ptr<KeyValueStore> openOrFallback(const std::string& path);

  ~SqliteKeyValueStore() override;

  const std::string& path() const { return _path; }
  bool isPersistent() const override { return true; }
  // Where a damaged file was moved by open(); empty when none was.
  const std::string& movedAsidePath() const { return _movedAside; }

 protected:
  std::optional<int> readValue(const std::string& key) const override;
  void writeValue(const std::string& key, int value) override;
  void eraseValue(const std::string& key) override;
  void eraseAll() override;

 private:
  SqliteKeyValueStore() = default;
  static std::unique_ptr<SqliteKeyValueStore> openImpl(const std::string& path,
                                                       std::string& reason);
  bool run(sqlite3_stmt* statement, const char* what, const std::string& key);

  std::string _path;
  std::string _movedAside;
  sqlite3* _db = nullptr;
  sqlite3_stmt* _upsert = nullptr;
  sqlite3_stmt* _delete = nullptr;
  sqlite3_stmt* _deleteAll = nullptr;
  // Every value, read once at open: reads never touch the disk.
  std::map<std::string, int, std::less<>> _values;
};

}  // namespace engine
