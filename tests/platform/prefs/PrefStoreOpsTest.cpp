/*
 * Runs the same scripts of writes and deletions against an in-memory store and an SQLite store,
 * and compares what is read back. Each script is a list of Op values followed by a list of Read
 * expectations, and the suite crosses every script with every Backend, including one that closes
 * and reopens the database before reading. A last test carries values through several sessions on
 * one folder.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "PrefsTestSupport.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "support/LogCapture.h"

namespace bt {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// A default no case stores, so a read that ignores the stored value shows.
constexpr int32_t kUnusedDefault = 123457;

// One step of a script. For DeleteAll the key and value are not looked at.
struct Op {
  enum Kind { Set, DeleteAll } kind;
  std::string key;
  int32_t value = 0;
};
Op set(std::string key, int32_t value) { return {Op::Set, std::move(key), value}; }
Op deleteAll() { return {Op::DeleteAll, {}, 0}; }

// One expectation: what getInt returns when given defaultValue, and what hasKey says.
struct Read {
  std::string key;
  int32_t defaultValue;
  int32_t expected;
  bool present;
};
// The default differs from the expected value, so a store that just hands the default back fails.
Read has(std::string key, int32_t value) { return {std::move(key), kUnusedDefault, value, true}; }
// A missing key must give back whatever default was passed, so the default is also the expected
// value.
Read absent(std::string key, int32_t defaultValue = 0) { return {std::move(key), defaultValue, defaultValue, false}; }

struct OpsCase {
  const char* name;
  std::vector<Op> ops;
  std::vector<Read> reads;
};
void PrintTo(const OpsCase& c, std::ostream* os) { *os << c.name; }


// The length is given because a plain literal would end at the zero byte and make the key "a". The
// UnusualKeys case stores both with different values, so a store that cuts keys at a zero byte
// would mix them up.
const std::string kNulKey("a\0b", 3);
const std::string kLongKey(2000, 'k');

// ZeroIsStoredNotAbsent spells out its Read with a default of 1, so the 0 it expects can come only
// from the store. Keys with quotes and SQL text must come back as plain data, and the key with a
// trailing space must not match the one without.
const OpsCase kCases[] = {
    {"AbsentKeyReadsDefault", {}, {absent("Level"), absent("TotalMoney", 20000), absent("x", -1)}},
    {"WriteThenRead", {set("Level", 3)}, {has("Level", 3), absent("SavedLevel")}},
    {"Overwrite", {set("Level", 3), set("Level", 7)}, {has("Level", 7)}},
    {"Negative", {set("TotalMoney", -200)}, {has("TotalMoney", -200)}},
    {"Int32Limits", {set("min", kMin), set("max", kMax)}, {has("min", kMin), has("max", kMax)}},
    {"ZeroIsStoredNotAbsent", {set("music", 0)}, {{"music", 1, 0, true}}},
    {"CaseSensitiveKeys",
     {set("Level", 1), set("level", 2), set("LEVEL", 3)},
     {has("Level", 1), has("level", 2), has("LEVEL", 3), absent("LeVeL")}},
    {"UnusualKeys",
     {set("", 1), set("it's \"quoted\"; DROP TABLE prefs; --", 2), set("ключ ✓", 3), set("trailing ", 4),
      set(kNulKey, 5), set("a", 6), set(kLongKey, 7)},
     {has("", 1), has("it's \"quoted\"; DROP TABLE prefs; --", 2), has("ключ ✓", 3), has("trailing ", 4),
      absent("trailing"), has(kNulKey, 5), has("a", 6), has(kLongKey, 7)}},
    {"DeleteAllRemovesEveryKey",
     {set("Level", 4), set("SavedLevel", 7), set("music", 0), set("TotalMoney", 900), deleteAll()},
     {absent("Level"), absent("SavedLevel"), absent("music", 1), absent("TotalMoney", 20000)}},
    {"WriteAfterDeleteAll",
     {set("TotalMoney", 20000), set("duck2", 1), deleteAll(), set("TotalMoney", 20000)},
     {has("TotalMoney", 20000), absent("duck2")}},
    {"DeleteAllOnEmptyStore", {deleteAll()}, {absent("Level")}},
};

// SqliteReopened uses the same store as Sqlite but reads through a second instance, so values must
// have reached the disk.
enum class Backend { Memory, Sqlite, SqliteReopened };

std::string backendName(Backend b) {
  switch (b) {
    case Backend::Memory: return "Memory";
    case Backend::Sqlite: return "Sqlite";
    case Backend::SqliteReopened: return "SqliteReopened";
  }
  // Reached only for a value outside the enumerators; without it the function could end with
  // nothing returned.
  return "?";
}

class PrefsOps : public ::testing::TestWithParam<std::tuple<OpsCase, Backend>> {
 protected:
  // Opening twice within one test uses the same folder, which is what lets the reopened case find
  // its data. The persistence check makes a store that is not backed by disk fail here rather than
  // at a puzzling read later.
  std::unique_ptr<PrefStore> openStore(Backend backend) {
    if (backend == Backend::Memory) return std::make_unique<MemoryPrefStore>();
    auto store = SqlitePrefStore::open(dir_.path());
    EXPECT_TRUE(store->isPersistent());
    return store;
  }

  // Declared before dir_, so the capture is in place first and outlasts the folder's removal.
  test::LogCapture log_;
  test::TempDir dir_;
};

TEST_P(PrefsOps, ReadsMatchWrites) {
  const auto& [c, backend] = GetParam();
  auto store = openStore(backend);
  for (const auto& op : c.ops) {
    if (op.kind == Op::Set) {
      store->setInt(op.key, op.value);
    } else {
      store->deleteAll();
    }
  }
  if (backend == Backend::SqliteReopened) {
    // The old store must be closed before the next one opens. Plain assignment would call
    // openStore first and have both open on the same folder for a moment.
    store.reset();
    store = openStore(backend);
  }
  for (const auto& r : c.reads) {
    // Names the key in any failure below, as the loop runs the same two checks for each of them.
    SCOPED_TRACE("key \"" + r.key + "\"");
    EXPECT_EQ(store->getInt(r.key, r.defaultValue), r.expected);
    EXPECT_EQ(store->hasKey(r.key), r.present);
  }
  EXPECT_FALSE(log_.contains("", LogLevel::Warning)) << "no warnings for values this store wrote itself";
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsOps,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Backend::Memory, Backend::Sqlite,
                                                              Backend::SqliteReopened)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  backendName(std::get<1>(info.param));
                         });

// Each block is one session: the store closes at its end and the next opens the same folder. The
// second overwrites Level and leaves SavedLevel alone, and the third must see both results. Its
// deleteAll and the write after it must also survive closing, so the last store finds TotalMoney
// alone.
TEST(PrefsPersistence, ValuesAccumulateOverSessions) {
  test::LogCapture log;
  test::TempDir dir;
  {
    auto store = SqlitePrefStore::open(dir.path());
    store->setInt("Level", 1);
    store->setInt("SavedLevel", 1);
  }
  {
    auto store = SqlitePrefStore::open(dir.path());
    EXPECT_EQ(store->getInt("Level"), 1);
    store->setInt("Level", 2);
    store->setInt("TotalMoney", 200);
  }
  {
    auto store = SqlitePrefStore::open(dir.path());
    EXPECT_EQ(store->getInt("Level"), 2);
    EXPECT_EQ(store->getInt("SavedLevel"), 1);
    EXPECT_EQ(store->getInt("TotalMoney"), 200);
    store->deleteAll();
    store->setInt("TotalMoney", 20000);
  }
  auto store = SqlitePrefStore::open(dir.path());
  EXPECT_FALSE(store->hasKey("Level"));
  EXPECT_FALSE(store->hasKey("SavedLevel"));
  EXPECT_EQ(store->getInt("TotalMoney"), 20000);
}

}  // namespace
}  // namespace bt
