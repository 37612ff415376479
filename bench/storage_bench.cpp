// SPDX-License-Identifier: MIT
// Cost of one committed write and one read of the SQLite key-value store.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/storage/sqlite_key_value_store.hpp"
#include "tests/engine/storage/temp_dir.hpp"

namespace {

using engine::SqliteKeyValueStore;
using engine::test::TempDir;

// The store in `dir`; null, with the benchmark skipped, when it cannot be opened.
std::unique_ptr<SqliteKeyValueStore> openStore(benchmark::State& state, const TempDir& dir) {
  auto store = SqliteKeyValueStore::open(dir.file("prefs.sqlite3"));
  if (!store) state.SkipWithError("cannot open the store");
  return store;
}

// The 40 level keys a finished game has written.
void writeLevelKeys(SqliteKeyValueStore& store) {
  for (int i = 0; i < 40; ++i) store.setInt("Level_" + std::to_string(i), i);
}

void BM_SqliteSetInt(benchmark::State& state) {
  TempDir dir;
  auto store = openStore(state, dir);
  if (!store) return;
  int value = 0;
  for (auto _ : state) store->setInt("CashAmount", ++value);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSetInt)->Unit(benchmark::kMicrosecond);

// The game writes a handful of distinct keys; new keys are inserts rather than updates.
void BM_SqliteSetIntNewKey(benchmark::State& state) {
  TempDir dir;
  auto store = openStore(state, dir);
  if (!store) return;
  int value = 0;
  for (auto _ : state) {
    store->setInt("Level_" + std::to_string(value), value);
    ++value;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSetIntNewKey)->Unit(benchmark::kMicrosecond);

void BM_SqliteGetInt(benchmark::State& state) {
  TempDir dir;
  auto store = openStore(state, dir);
  if (!store) return;
  writeLevelKeys(*store);
  const std::string key = "Level_17";
  for (auto _ : state) benchmark::DoNotOptimize(store->getInt(key));
}
BENCHMARK(BM_SqliteGetInt);

// Start-up cost: open, integrity check and load of a store holding the game's keys.
void BM_SqliteOpen(benchmark::State& state) {
  TempDir dir;
  {
    auto store = openStore(state, dir);
    if (!store) return;
    writeLevelKeys(*store);
  }  // closed, as at the game's start
  for (auto _ : state)
    benchmark::DoNotOptimize(SqliteKeyValueStore::open(dir.file("prefs.sqlite3")));
}
BENCHMARK(BM_SqliteOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
