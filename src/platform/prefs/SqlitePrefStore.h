#pragma once
// The persistent preference store: one SQLite file, prefs.sqlite3, in the
// game's data directory.
//
// Every setInt and deleteAll is committed and synced (WAL, synchronous=FULL)
// before it returns, so a value survives the process being killed right after.
// Reads come from a cache filled at open.
//
// Opening never fails: a damaged file (not a database, corrupt, wrong table) is
// moved aside as prefs.sqlite3.damaged-<UTC time> (with its -wal/-shm files)
// and a fresh store starts. When no file can be used at all the store keeps its
// values in memory for this run only (isPersistent() is false). Both cases log
// one error line. A write that fails later (disk full, file locked by another
// process) logs an error; the value stays readable for the rest of the run.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/prefs/PrefMap.h"
#include "platform/prefs/PrefStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bt {

struct SqlitePrefStoreSettings {
  // How long a write waits for a lock held by another process on the same file
  // before it counts as failed. Writes run on the main thread, so keep it short.
  std::chrono::milliseconds busyTimeout{250};
};

class SqlitePrefStore final : public PrefStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite3";

  // Creates dataDir when missing. Never returns null.
  [[nodiscard]] static std::unique_ptr<SqlitePrefStore> open(const std::filesystem::path& dataDir,
                                                             const SqlitePrefStoreSettings& settings = {});

  ~SqlitePrefStore() override;
  SqlitePrefStore(const SqlitePrefStore&) = delete;
  SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

  [[nodiscard]] int32_t getInt(std::string_view key, int32_t defaultValue = 0) override;
  void setInt(std::string_view key, int32_t value) override;
  [[nodiscard]] bool hasKey(std::string_view key) override;
  void deleteAll() override;

  // False when the store fell back to memory: nothing is written to disk.
  [[nodiscard]] bool isPersistent() const { return db_ != nullptr; }
  // The database file (also set when the store fell back to memory).
  [[nodiscard]] const std::filesystem::path& filePath() const { return file_; }

 private:
  SqlitePrefStore() = default;

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  prefs_detail::PrefMap cache_;
};

}  // namespace bt
