// Cost of a durable preference write and of a cached read.
// Set BT_BENCH_DIR to measure on another disk (default: the system temp dir).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/prefs/SqlitePrefStore.h"

namespace {

namespace fs = std::filesystem;

// Each benchmark keeps one of these for its own empty folder. Declare it before the store, so that
// the store is destroyed first and its files are closed before the folder goes.
class BenchDir {
 public:
  BenchDir() {
    const char* base = getenv("BT_BENCH_DIR");
    std::string pattern = ((base != nullptr ? fs::path(base) : fs::temp_directory_path()) / "bt-prefs-bench-XXXXXX").string();
    // mkdtemp fills in the X letters inside pattern itself; if it fails, path_ stays empty.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~BenchDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void BM_PrefDurableWrite(benchmark::State& state) {
  BenchDir dir;
  auto store = bt::SqlitePrefStore::open(dir.path());
  if (!store->isPersistent()) state.SkipWithError("store fell back to memory");
  for (int i = 0; i < 20; ++i) store->setInt("key" + std::to_string(i), i);
  int32_t value = 0;
  // The value grows on each pass, so no write repeats the number stored before it.
  for (auto _ : state) store->setInt("TotalMoney", ++value);
}
BENCHMARK(BM_PrefDurableWrite)->Unit(benchmark::kMicrosecond);

void BM_PrefCachedRead(benchmark::State& state) {
  BenchDir dir;
  auto store = bt::SqlitePrefStore::open(dir.path());
  for (int i = 0; i < 20; ++i) store->setInt("key" + std::to_string(i), i);
  store->setInt("TotalMoney", 1200);
  for (auto _ : state) benchmark::DoNotOptimize(store->getInt("TotalMoney"));
}
BENCHMARK(BM_PrefCachedRead);

void BM_PrefCachedReadAbsent(benchmark::State& state) {
  BenchDir dir;
  auto store = bt::SqlitePrefStore::open(dir.path());
  for (int i = 0; i < 20; ++i) store->setInt("key" + std::to_string(i), i);
  // This key is never written here, so each read is a miss among 20 stored keys.
  for (auto _ : state) benchmark::DoNotOptimize(store->getInt("SavedLevel"));
}
BENCHMARK(BM_PrefCachedReadAbsent);

void BM_PrefOpen(benchmark::State& state) {
  BenchDir dir;
  {
    // The inner block closes the writing store, so the timed loop opens a folder that already
    // holds 40 keys. Each pass also pays for destroying the store it opened.
    auto store = bt::SqlitePrefStore::open(dir.path());
    for (int i = 0; i < 40; ++i) store->setInt("key" + std::to_string(i), i);
  }
  for (auto _ : state) benchmark::DoNotOptimize(bt::SqlitePrefStore::open(dir.path()));
}
BENCHMARK(BM_PrefOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
