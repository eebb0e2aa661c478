/*
 * Writes texts through the in-memory and the SQLite store and expects the same bytes back, beside
 * integers under the same key. The SQLite tests let one store object go out of scope, which closes
 * it, and open the directory again, so the later reads come from the file. Two tests first build
 * that file by hand, with the texts table absent or wrongly shaped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PrefsTestSupport.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "support/LogCapture.h"

namespace bt {
namespace {

// Bytes the store must hand back untouched: names are cleaned by the game, not here.
const std::string kInvalidUtf8("\xff\xfe\xc3", 3);
// The length 4 counts the zero byte; built from the pointer alone the string would end at "Pi".
const std::string kWithNul("Pi\0p", 4);

struct TextCase {
  const char* name;
  std::string value;
};
// Copies the two constants above, so they must stay defined before it: globals of one source file
// are initialised in order.
const TextCase kTexts[] = {
    {"Plain", "Pip"},
    {"Empty", ""},
    {"NonAscii", "Zoë 🐇 Ёжик"},
    {"InvalidUtf8", kInvalidUtf8},
    {"EmbeddedNul", kWithNul},
    {"Long", std::string(5000, 'x')},
    {"SqlInside", "'); DROP TABLE texts; --"},
};

TEST(PrefTexts, EveryStoreGivesBackTheBytesWritten) {
  test::LogCapture log;
  // One directory serves all rounds, so from the second round on setText replaces a stored value.
  // The "Empty" round must turn "Pip" into an empty text; getting "default" back would mean that
  // empty was taken for missing.
  test::TempDir dir;
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.name);
    MemoryPrefStore memory;
    memory.setText("name", c.value);
    EXPECT_EQ(memory.getText("name", "default"), c.value);
    {
      auto store = SqlitePrefStore::open(dir.path());
      store->setText("name", c.value);
      EXPECT_EQ(store->getText("name", "default"), c.value);
    }
    auto reopened = SqlitePrefStore::open(dir.path());
    EXPECT_EQ(reopened->getText("name", "default"), c.value);
  }
  EXPECT_FALSE(log.contains("", LogLevel::Warning));
}

TEST(PrefTexts, TextsAndIntegersAreApartAndDeleteAllTakesBoth) {
  test::LogCapture log;
  test::TempDir dir;
  {
    auto store = SqlitePrefStore::open(dir.path());
    EXPECT_EQ(store->getText("mate", "Clover"), "Clover");
    store->setInt("mate", 7);
    // The key already holds the integer 7; neither write may replace the other.
    store->setText("mate", "Hazel");
    EXPECT_EQ(store->getInt("mate"), 7);
    EXPECT_EQ(store->getText("mate"), "Hazel");
    store->setText("mate", "Bramble");
  }
  {
    auto store = SqlitePrefStore::open(dir.path());
    EXPECT_EQ(store->getText("mate"), "Bramble");
    EXPECT_EQ(store->getInt("mate"), 7);
    store->deleteAll();
    EXPECT_EQ(store->getText("mate", "Clover"), "Clover");
  }
  auto store = SqlitePrefStore::open(dir.path());
  EXPECT_EQ(store->getText("mate", "Clover"), "Clover");
  EXPECT_FALSE(store->hasKey("mate"));
  store->setText("kid", "Pip");
  // Only integers are passed in, yet the text under "kid" must be gone afterwards: the replacement
  // clears both kinds.
  store->replaceAll({{"TotalMoney", 20000}});
  EXPECT_EQ(store->getText("kid", "none"), "none");
}

// A store written before texts existed (the prefs table alone) opens as it
// was, keeps its integers and takes texts from then on.
TEST(PrefTexts, AStoreFromBeforeTextsGainsThem) {
  test::LogCapture log;
  test::TempDir dir;
  const auto file = dir.path() / SqlitePrefStore::kFileName;
  test::execSql(file,
                "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                "INSERT INTO prefs VALUES('SavedLevel', 6);");
  {
    auto store = SqlitePrefStore::open(dir.path());
    ASSERT_TRUE(store->isPersistent());
    EXPECT_EQ(store->getInt("SavedLevel"), 6);
    store->setText("kid0", "Pip");
  }
  auto store = SqlitePrefStore::open(dir.path());
  EXPECT_EQ(store->getText("kid0"), "Pip");
  EXPECT_FALSE(log.contains("", LogLevel::Error));
}

// The prefs table is sound here, so the texts table alone, without a primary key and with an
// integer value column, has to trigger the "damaged" error. The store must still come up
// persistent and take texts.
TEST(PrefTexts, ABadTextsTableIsDamage) {
  test::LogCapture log;
  log.expectError("damaged");
  test::TempDir dir;
  const auto file = dir.path() / SqlitePrefStore::kFileName;
  test::execSql(file,
                "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                "CREATE TABLE texts(key TEXT, value INTEGER);");
  auto store = SqlitePrefStore::open(dir.path());
  EXPECT_TRUE(store->isPersistent());
  store->setText("kid0", "Pip");
  EXPECT_EQ(store->getText("kid0"), "Pip");
}

}  // namespace
}  // namespace bt
