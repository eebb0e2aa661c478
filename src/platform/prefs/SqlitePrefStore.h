#pragma once
// The persistent preference store: one SQLite file, prefs.sqlite3, in the
// game's data directory.
//
// Every setInt, setInts and deleteAll is committed and synced (WAL,
// synchronous=FULL) before it returns, so a value survives the process being
// killed, or the machine losing power, right after. setInts is one transaction.
// Reads come from a cache filled at open.
//
// Opening never fails: a damaged file (not a database, corrupt, wrong table) is
// moved aside as prefs.sqlite3.damaged-<UTC time> (with its -wal/-shm files)
// and a fresh store starts. When no file can be used at all the store keeps its
// values in memory for this run only (isPersistent() is false). Both cases log
// one error line. A write that fails later (disk full, file locked by another
// process for longer than the busy wait) logs an error; the value stays
// readable, its key joins a set of unsaved keys that the next commit and the
// store's closing write along with their own, and saveState() counts the failure.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/prefs/PrefMap.h"
#include "platform/prefs/PrefStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bt {

struct SqlitePrefStoreSettings {
  // How long a write waits for a lock held by another process on the same file
  // before it counts as failed. Writes run on the main thread, so keep it short.
  std::chrono::milliseconds busyTimeout{250};
  // Off only to show, in tests, what the syncs guard against.
  bool syncEachCommit = true;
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

  using PrefStore::setInts;
  [[nodiscard]] int32_t getInt(std::string_view key, int32_t defaultValue = 0) override;
  void setInt(std::string_view key, int32_t value) override;
  void setInts(std::span<const PrefWrite> writes) override;
  void holdInt(std::string_view key, int32_t value) override;
  [[nodiscard]] bool hasKey(std::string_view key) override;
  void deleteAll() override;
  void flush() override;
  [[nodiscard]] PrefSaveState saveState() const override;

  // False when the store fell back to memory: nothing is written to disk.
  [[nodiscard]] bool isPersistent() const { return db_ != nullptr; }
  // The database file (also set when the store fell back to memory).
  [[nodiscard]] const std::filesystem::path& filePath() const { return file_; }

 private:
  struct Pending {
    int32_t value = 0;
    bool held = false;
  };

  SqlitePrefStore() = default;
  // Writes the unsaved keys (held ones too unless told otherwise) in one
  // transaction; on failure logs "cannot <what>" and keeps them.
  bool commit(const std::string& what, bool withHeld = true);
  bool writePending(bool withHeld);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  prefs_detail::PrefMap cache_;
  std::unordered_map<std::string, Pending, prefs_detail::KeyHash, std::equal_to<>> pending_;
  bool clearPending_ = false;
  int failedSaves_ = 0;
};

}  // namespace bt
