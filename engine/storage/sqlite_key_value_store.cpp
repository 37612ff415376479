// SPDX-License-Identifier: MIT
#include "engine/storage/sqlite_key_value_store.hpp"

#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/core/event_log.hpp"
#include "engine/core/log.hpp"
#include "engine/storage/memory_key_value_store.hpp"

namespace engine {

namespace {

namespace fs = std::filesystem;

// Bumped whenever the table changes shape; a file with another version is not ours.
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 2000;

using Values = std::map<std::string, int, std::less<>>;

struct Failure {
  std::string reason;
  // True only when the file's own content is wrong (damaged pages, not a database, not our
  // schema). Anything else (a full disk, an I/O error, a lock held by another process, a
  // read-only folder, no memory) leaves a good file that moving aside would only hide.
  bool fileIsBad = true;
};

bool isCorruption(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

Failure sqliteFailure(sqlite3* db, int code, const std::string& doing) {
  std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return Failure{doing + ": " + message, isCorruption(code)};
}

// A path as a "file:" URI, for the open flags that only a URI can carry.
std::string fileUri(const std::string& path) {
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c < 0x21 || c > 0x7e) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri;
}

class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(_stmt); }

  int prepare(sqlite3* db, const char* sql) {
    return sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr);
  }
  sqlite3_stmt* get() const { return _stmt; }
  sqlite3_stmt* release() {
    sqlite3_stmt* s = _stmt;
    _stmt = nullptr;
    return s;
  }

 private:
  sqlite3_stmt* _stmt = nullptr;
};

// Runs a statement that returns rows of one text column (the PRAGMAs) and collects them.
std::optional<Failure> queryTexts(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
  Statement st;
  int rc = st.prepare(db, sql);
  if (rc != SQLITE_OK) return sqliteFailure(db, rc, sql);
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(st.get(), 0);
    rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  if (rc != SQLITE_DONE) return sqliteFailure(db, rc, sql);
  return std::nullopt;
}

std::optional<Failure> exec(sqlite3* db, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return sqliteFailure(db, rc, sql);
  return std::nullopt;
}

std::optional<Failure> checkIntegrity(sqlite3* db) {
  std::vector<std::string> rows;
  if (auto f = queryTexts(db, "PRAGMA integrity_check", rows)) return f;
  if (rows.size() != 1 || rows[0] != "ok") {
    return Failure{"integrity check failed: " +
                   (rows.empty() ? std::string("no result") : rows[0])};
  }
  return std::nullopt;
}

// Either an empty database (which a writable connection turns into ours) or exactly our
// table at our version.
std::optional<Failure> checkSchema(sqlite3* db, bool& empty) {
  std::vector<std::string> objects;
  if (auto f = queryTexts(db,
                          "SELECT type || ' ' || name FROM sqlite_schema "
                          "WHERE name NOT LIKE 'sqlite_%' ORDER BY name",
                          objects)) {
    return f;
  }
  std::vector<std::string> version;
  if (auto f = queryTexts(db, "PRAGMA user_version", version)) return f;
  int userVersion = version.empty() ? -1 : std::atoi(version[0].c_str());
  empty = objects.empty() && userVersion == 0;
  if (empty) return std::nullopt;
  if (objects != std::vector<std::string>{"table kv"} || userVersion != kSchemaVersion) {
    std::string found;
    for (const auto& o : objects) found += (found.empty() ? "" : ", ") + o;
    return Failure{"unexpected schema (version " + std::to_string(userVersion) +
                   ", objects: " + (found.empty() ? "none" : found) + ")"};
  }
  std::vector<std::string> columns;
  if (auto f = queryTexts(db,
                          "SELECT name || ' ' || upper(type) || ' ' || pk "
                          "FROM pragma_table_info('kv') ORDER BY cid",
                          columns)) {
    return f;
  }
  if (columns != std::vector<std::string>{"key TEXT 1", "value INTEGER 0"}) {
    return Failure{"unexpected columns in table kv"};
  }
  return std::nullopt;
}

std::optional<Failure> createSchema(sqlite3* db) {
  // One transaction, so that a kill in between never leaves a table without its version.
  return exec(db,
              "BEGIN IMMEDIATE;"
              "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) "
              "WITHOUT ROWID;"
              "PRAGMA user_version = 1;"
              "COMMIT;");
}

std::optional<Failure> loadValues(sqlite3* db, Values& values) {
  Statement st;
  int rc = st.prepare(db, "SELECT key, value, typeof(value) FROM kv");
  if (rc != SQLITE_OK) return sqliteFailure(db, rc, "reading values");
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    const unsigned char* keyText = sqlite3_column_text(st.get(), 0);
    std::string key(keyText ? reinterpret_cast<const char*>(keyText) : "",
                    static_cast<size_t>(sqlite3_column_bytes(st.get(), 0)));
    std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 2));
    sqlite3_int64 value = sqlite3_column_int64(st.get(), 1);
    if (type != "integer" || value < INT_MIN || value > INT_MAX) {
      return Failure{"key \"" + key + "\" holds a value that is not a 32-bit integer"};
    }
    values[key] = static_cast<int>(value);
  }
  if (rc != SQLITE_DONE) return sqliteFailure(db, rc, "reading values");
  return std::nullopt;
}

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

enum class OpenMode {
  ReadWrite,
  // Only reads what is there (for the in-memory fallback).
  ReadOnly,
  // Reads the main file alone, with no lock and no -shm: what still works on a full disk or
  // in a read-only folder, where SQLite cannot create the files a WAL reader needs.
  Immutable,
};

// Opens and checks the file; on success `db` is ready (WAL, our schema) and `values` holds
// its contents.
std::optional<Failure> openDatabase(const std::string& path, OpenMode mode, DbHandle& db,
                                    Values& values) {
  sqlite3* raw = nullptr;
  const bool readOnly = mode != OpenMode::ReadWrite;
  int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  std::string name = path;
  if (mode == OpenMode::Immutable) {
    flags |= SQLITE_OPEN_URI;
    name = fileUri(path) + "?immutable=1";
  }
  int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  db.reset(raw);
  if (rc != SQLITE_OK) return sqliteFailure(raw, rc, "opening");
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);

  // Read and check before anything writes: a file that is not ours must be set aside
  // exactly as it was found.
  if (auto f = checkIntegrity(raw)) return f;
  bool empty = false;
  if (auto f = checkSchema(raw, empty)) return f;
  if (readOnly) return empty ? std::nullopt : loadValues(raw, values);

  if (sqlite3_db_readonly(raw, "main") == 1) {
    // Ours to read but not to write: keep it as it is.
    return Failure{"the file is read-only", false};
  }
  std::vector<std::string> journal;
  if (auto f = queryTexts(raw, "PRAGMA journal_mode = WAL", journal)) return f;
  if (journal.empty() || journal[0] != "wal") {
    return Failure{"cannot switch to WAL mode (" + (journal.empty() ? "" : journal[0]) + ")",
                   false};
  }
  // Not stored in the file: every connection has to ask for it.
  if (auto f = exec(raw, "PRAGMA synchronous = NORMAL")) return f;
  if (empty) {
    if (auto f = createSchema(raw)) return f;
  }
  return loadValues(raw, values);
}

bool pathExists(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Renames the file and its companions to the first free "<path>.corrupt-<n>"; returns
// the new name, or empty (with `error` set) when the file cannot be moved.
std::string moveAside(const std::string& path, std::string& error) {
  for (int n = 1; n < 10000; ++n) {
    std::string base = path + ".corrupt-" + std::to_string(n);
    if (pathExists(base) || pathExists(base + "-wal") || pathExists(base + "-shm")) continue;
    std::error_code ec;
    if (pathExists(path)) {
      fs::rename(path, base, ec);
      if (ec) {
        error = "cannot move it aside: " + ec.message();
        return {};
      }
    }
    for (const char* suffix : {"-wal", "-shm"}) {
      if (!pathExists(path + suffix)) continue;
      fs::rename(path + suffix, base + suffix, ec);
      if (ec) {
        // A stale companion would be read as part of the fresh store.
        fs::remove(path + suffix, ec);
      }
    }
    return base;
  }
  error = "cannot move it aside: too many earlier copies";
  return {};
}

void reportError(const std::string& message) {
  Log::error("{}", message);
  EventLog::write("error", {{"message", message}});
}

}  // namespace

std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::openImpl(const std::string& path,
                                                                   std::string& reason) {
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
      reason = "cannot create directory " + parent.string() + ": " + ec.message();
      return nullptr;
    }
  }

  DbHandle db;
  Values values;
  std::string movedAside;
  std::optional<Failure> failure = openDatabase(path, OpenMode::ReadWrite, db, values);
  if (failure && failure->fileIsBad && pathExists(path)) {
    // Moved while still open: closing first would let SQLite delete a -wal it cannot
    // use, and that log may be all that is left of the player's last changes.
    std::string moveError;
    movedAside = moveAside(path, moveError);
    db.reset();
    if (movedAside.empty()) {
      reason = failure->reason + "; " + moveError;
      return nullptr;
    }
    std::string message = "Key-value store " + path + " could not be used (" + failure->reason +
                          "): moved it to " + movedAside + " and started a fresh store";
    Log::warn("{}", message);
    EventLog::write("error", {{"message", message}});
    values.clear();
    failure = openDatabase(path, OpenMode::ReadWrite, db, values);
  }
  if (failure) {
    reason = failure->reason;
    return nullptr;
  }

  std::unique_ptr<SqliteKeyValueStore> store(new SqliteKeyValueStore());
  store->_path = path;
  store->_movedAside = std::move(movedAside);
  store->_values = std::move(values);
  Statement upsert, erase, eraseAll;
  int rc = upsert.prepare(db.get(),
                          "INSERT INTO kv (key, value) VALUES (?1, ?2) "
                          "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
  if (rc == SQLITE_OK) rc = erase.prepare(db.get(), "DELETE FROM kv WHERE key = ?1");
  if (rc == SQLITE_OK) rc = eraseAll.prepare(db.get(), "DELETE FROM kv");
  if (rc != SQLITE_OK) {
    reason = std::string("preparing statements: ") + sqlite3_errmsg(db.get());
    return nullptr;
  }
  store->_upsert = upsert.release();
  store->_delete = erase.release();
  store->_deleteAll = eraseAll.release();
  store->_db = db.release();
  return store;
}

std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::open(const std::string& path) {
  std::string reason;
  auto store = openImpl(path, reason);
  if (!store) reportError("Key-value store " + path + " cannot be opened: " + reason);
  return store;
}

std::unique_ptr<KeyValueStore> SqliteKeyValueStore::openOrFallback(const std::string& path) {
  std::string reason;
  if (auto store = openImpl(path, reason)) return store;
  // Keep what can still be read, so that a locked, read-only or full store does not look
  // like a first launch.
  Values values;
  std::string kept;
  if (pathExists(path)) {
    DbHandle db;
    auto failure = openDatabase(path, OpenMode::ReadOnly, db, values);
    if (failure && !failure->fileIsBad) {
      db.reset();
      values.clear();
      failure = openDatabase(path, OpenMode::Immutable, db, values);
      // Without the -shm the log cannot be read: what it holds was never merged.
      std::error_code ec;
      if (!failure && fs::file_size(path + "-wal", ec) > 0 && !ec) {
        kept = "; changes still in " + path + "-wal could not be read";
      }
    }
    if (failure) {
      values.clear();
      kept = "; its values could not be read either (" + failure->reason + ")";
    } else {
      kept = "; " + std::to_string(values.size()) + " saved values were read" + kept;
    }
  }
  reportError("Key-value store " + path + " cannot be opened (" + reason + ")" + kept +
              ": the file is left as it is and changes are kept in memory for this session "
              "only");
  return std::make_unique<MemoryKeyValueStore>(std::move(values));
}

SqliteKeyValueStore::~SqliteKeyValueStore() {
  sqlite3_finalize(_upsert);
  sqlite3_finalize(_delete);
  sqlite3_finalize(_deleteAll);
  sqlite3_close(_db);
}

bool SqliteKeyValueStore::run(sqlite3_stmt* statement, const char* what, const std::string& key) {
  int rc = sqlite3_step(statement);
  std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(_db);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (rc == SQLITE_DONE) return true;
  reportError("Key-value store " + _path + ": " + what + " \"" + key + "\" failed: " + error +
              " (kept in memory for this session)");
  return false;
}

std::optional<int> SqliteKeyValueStore::readValue(const std::string& key) const {
  auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  return it->second;
}

void SqliteKeyValueStore::writeValue(const std::string& key, int value) {
  // The session goes on with the new value even if the disk refuses it.
  _values[key] = value;
  sqlite3_bind_text(_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(_upsert, 2, value);
  run(_upsert, "writing", key);
}

void SqliteKeyValueStore::eraseValue(const std::string& key) {
  _values.erase(key);
  sqlite3_bind_text(_delete, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  run(_delete, "deleting", key);
}

void SqliteKeyValueStore::eraseAll() {
  _values.clear();
  run(_deleteAll, "deleting all keys", "*");
}

}  // namespace engine
