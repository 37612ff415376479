// SPDX-License-Identifier: MIT
// Cost of one committed write and one read of the SQLite key-value store.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/storage/sqlite_key_value_store.hpp"

namespace {

class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/hr_storage_bench_XXXXXX";
    if (mkdtemp(pattern)) _path = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!_path.empty()) std::filesystem::remove_all(_path, ec);
  }
  std::string file() const { return _path + "/prefs.sqlite3"; }

 private:
  std::string _path;
};

void BM_SqliteSetInt(benchmark::State& state) {
  ScratchDir dir;
  auto store = engine::SqliteKeyValueStore::open(dir.file());
  if (!store) {
    state.SkipWithError("cannot open the store");
    return;
  }
  int value = 0;
  for (auto _ : state) store->setInt("CashAmount", ++value);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSetInt)->Unit(benchmark::kMicrosecond);

// The game writes a handful of distinct keys; new keys are inserts rather than updates.
void BM_SqliteSetIntNewKey(benchmark::State& state) {
  ScratchDir dir;
  auto store = engine::SqliteKeyValueStore::open(dir.file());
  if (!store) {
    state.SkipWithError("cannot open the store");
    return;
  }
  int value = 0;
  for (auto _ : state) {
    store->setInt("Level_" + std::to_string(value), value);
    ++value;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSetIntNewKey)->Unit(benchmark::kMicrosecond);

void BM_SqliteGetInt(benchmark::State& state) {
  ScratchDir dir;
  auto store = engine::SqliteKeyValueStore::open(dir.file());
  if (!store) {
    state.SkipWithError("cannot open the store");
    return;
  }
  for (int i = 0; i < 40; ++i) store->setInt("Level_" + std::to_string(i), i);
  const std::string key = "Level_17";
  for (auto _ : state) benchmark::DoNotOptimize(store->getInt(key));
}
BENCHMARK(BM_SqliteGetInt);

// Start-up cost: open, integrity check and load of a store holding the game's keys.
void BM_SqliteOpen(benchmark::State& state) {
  ScratchDir dir;
  {
    auto store = engine::SqliteKeyValueStore::open(dir.file());
    for (int i = 0; i < 40; ++i) store->setInt("Level_" + std::to_string(i), i);
  }
  for (auto _ : state) benchmark::DoNotOptimize(engine::SqliteKeyValueStore::open(dir.file()));
}
BENCHMARK(BM_SqliteOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
