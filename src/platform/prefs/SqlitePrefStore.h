#pragma once
// The persistent preference store: one SQLite file, prefs.sqlite3, in the
// game's data directory.
//
// Texts live in a table of their own (texts), beside the integers (prefs).
// Every setInt, setInts, setText and deleteAll is committed and synced (WAL,
// synchronous=FULL) before it returns, so a value survives the process being
// killed, or the machine losing power, right after. setInts is one transaction.
// Reads come from a cache filled at open.
//
// Opening never fails. Only a file whose bytes are bad (not a database,
// corrupt, wrong table) is damage: it is moved aside as
// prefs.sqlite3.damaged-<UTC time> (with its -wal/-shm files) and a fresh store
// starts. A file that is there but cannot be opened or written (permissions) is
// left in place: its values are read when they can be, and changes are kept in
// memory (isPersistent() is false). A -wal, -shm or -journal entry that is not a
// file (a directory, a FIFO, a link) is set aside as <name>.damaged-<UTC time>
// before the store is opened, so it cannot make every start fail. An open that
// fails on a lock or an I/O error is tried again for the busy wait, and while
// the store stays closed each write tries to open it again, unless it holds
// values this run could not read (writing them over would lose them). Each case
// logs one error line. A write that fails later (disk full, file locked by
// another process for longer than the busy wait) logs an error; the value stays
// readable, its key joins a set of unsaved keys that the next commit and the
// store's closing write (which waits longer for a lock) carry along with their
// own, and saveState() counts the failure.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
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
  // How long the closing write waits for that lock: nothing comes after it, so
  // the player can be shown a notice while it waits.
  std::chrono::milliseconds closeWait{5000};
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
  [[nodiscard]] std::string getText(std::string_view key, std::string_view defaultValue = {}) override;
  void setText(std::string_view key, std::string_view value) override;
  void deleteAll() override;
  void replaceAll(std::span<const PrefWrite> writes) override;
  using PrefStore::replaceAll;
  void flush() override;
  [[nodiscard]] PrefSaveState saveState() const override;

  // False while the store is in memory: nothing is written to disk.
  [[nodiscard]] bool isPersistent() const { return db_ != nullptr; }
  // The database file (also set when the store fell back to memory).
  [[nodiscard]] const std::filesystem::path& filePath() const { return file_; }

 private:
  // A key not yet on the disk: `due` is owed by a write that was made (and is
  // saved by any later commit, the closing one too), `held` waits for the next
  // write to carry it.
  struct Pending {
    std::optional<int32_t> due;
    std::optional<int32_t> held;
  };

  explicit SqlitePrefStore(const SqlitePrefStoreSettings& settings) : settings_(settings) {}
  // The first open, which may move a damaged file aside; false leaves the store in memory.
  void openAtStart(const std::filesystem::path& dataDir);
  // A later write's attempt to open a store that could not be opened at start.
  bool reopen();
  // Writes the unsaved keys (held ones too unless told otherwise) in one
  // transaction; on failure logs "cannot <what>" and keeps them.
  bool commit(const std::string& what, bool withHeld = true);
  bool writePending();
  void closingWrite();
  [[nodiscard]] int dueKeys() const;

  SqlitePrefStoreSettings settings_;
  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  // False when the file holds values this run could not read.
  bool mayReopen_ = true;
  bool reopenFailureLogged_ = false;
  bool reopenMayPass_ = false;  // the last reopen met a lock or an I/O error
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  sqlite3_stmt* upsertText_ = nullptr;
  sqlite3_stmt* clearTexts_ = nullptr;
  prefs_detail::PrefMap cache_;
  prefs_detail::TextMap texts_;
  // Texts written but not yet on the disk; saved by the next commit like due integers.
  prefs_detail::TextMap textsDue_;
  std::unordered_map<std::string, Pending, prefs_detail::KeyHash, std::equal_to<>> pending_;
  bool clearPending_ = false;
  int failedSaves_ = 0;
};

}  // namespace bt
