#include "platform/prefs/SqlitePrefStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/log/Log.h"
#include "platform/prefs/DataFile.h"

namespace bt {
namespace fs = std::filesystem;
namespace {

// SQLite keeps state beside the database in these; a stale one must never be
// replayed into a fresh file, so they travel with a damaged database.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

constexpr const char* kMemoryOnly = "preferences are kept in memory for this run only";

enum class Verdict { Ok, Damaged, Failed };

struct Outcome {
  Verdict verdict = Verdict::Ok;
  std::string reason;
  [[nodiscard]] bool ok() const { return verdict == Verdict::Ok; }
};

Outcome damaged(std::string reason) { return {Verdict::Damaged, std::move(reason)}; }
Outcome failed(std::string reason) { return {Verdict::Failed, std::move(reason)}; }

// Only these codes blame the bytes in the file. Full disks, read-only
// directories and locks say nothing about the file, and moving a good file
// aside for them would throw the player's progress away.
bool isDamageCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

Outcome fromCode(sqlite3* db, int rc, std::string_view what) {
  std::string reason(what);
  reason += ": ";
  reason += db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return isDamageCode(rc) ? damaged(std::move(reason)) : failed(std::move(reason));
}

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt); }
};

Outcome prepare(sqlite3* db, const char* sql, sqlite3_stmt** stmt) {
  const int rc = sqlite3_prepare_v2(db, sql, -1, stmt, nullptr);
  return rc == SQLITE_OK ? Outcome{} : fromCode(db, rc, sql);
}

std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text != nullptr ? std::string(text, size_t(sqlite3_column_bytes(stmt, column))) : std::string();
}

// Runs a statement and keeps the first column of its first row (empty when none).
Outcome queryText(sqlite3* db, const char* sql, std::string& out) {
  Statement s;
  if (auto r = prepare(db, sql, &s.stmt); !r.ok()) return r;
  out.clear();
  int rc = sqlite3_step(s.stmt);
  if (rc == SQLITE_ROW) {
    out = columnText(s.stmt, 0);
    return {};
  }
  return rc == SQLITE_DONE ? Outcome{} : fromCode(db, rc, sql);
}

Outcome execute(sqlite3* db, const char* sql) {
  std::string ignored;
  return queryText(db, sql, ignored);
}

// Makes the new file's directory entry as durable as the writes that follow.
void syncDirectory(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

Outcome checkSchema(sqlite3* db, const fs::path& file) {
  std::string objects;
  if (auto r = queryText(db, "SELECT count(*) FROM sqlite_master", objects); !r.ok()) return r;
  if (objects == "0") {
    // IF NOT EXISTS: a second game instance may be creating it at the same moment.
    if (auto r = execute(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
        !r.ok()) {
      return r;
    }
    syncDirectory(file.parent_path());
  }

  std::string type;
  if (auto r = queryText(db, "SELECT type FROM sqlite_master WHERE name = 'prefs'", type); !r.ok()) return r;
  if (type != "table") return damaged("it has no prefs table");

  Statement info;
  if (auto r = prepare(db, "PRAGMA table_info(prefs)", &info.stmt); !r.ok()) return r;
  struct Column {
    std::string name, type;
    bool notNull = false;
    int pk = 0;
  };
  std::vector<Column> columns;
  int rc;
  while ((rc = sqlite3_step(info.stmt)) == SQLITE_ROW) {
    columns.push_back({columnText(info.stmt, 1), columnText(info.stmt, 2), sqlite3_column_int(info.stmt, 3) != 0,
                       sqlite3_column_int(info.stmt, 5)});
  }
  if (rc != SQLITE_DONE) return fromCode(db, rc, "reading the prefs table layout");
  const bool expected = columns.size() == 2 && columns[0].name == "key" &&
                        sqlite3_stricmp(columns[0].type.c_str(), "TEXT") == 0 && columns[0].pk == 1 &&
                        columns[1].name == "value" && sqlite3_stricmp(columns[1].type.c_str(), "INTEGER") == 0 &&
                        columns[1].notNull && columns[1].pk == 0;
  if (!expected) return damaged("its prefs table has an unexpected layout");
  return {};
}

std::string quoteKey(std::string_view key) {
  std::string q;
  q.reserve(key.size() + 2);
  q += '"';
  q += key;
  q += '"';
  return q;
}

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Rows written by something other than this store may hold anything; the game
// only ever sees a 32-bit value or the caller's default.
Outcome loadRows(sqlite3* db, const fs::path& file, prefs_detail::PrefMap& cache) {
  Statement s;
  if (auto r = prepare(db, "SELECT key, value FROM prefs", &s.stmt); !r.ok()) return r;
  constexpr auto kMin = std::numeric_limits<int32_t>::min();
  constexpr auto kMax = std::numeric_limits<int32_t>::max();
  const std::string where = " in " + file.string();
  int rc;
  while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    if (sqlite3_column_type(s.stmt, 0) == SQLITE_NULL) {
      log::warning("prefs: ignoring a row without a key" + where);
      continue;
    }
    const std::string key = columnText(s.stmt, 0);
    switch (sqlite3_column_type(s.stmt, 1)) {
      case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(s.stmt, 1);
        const int32_t clamped = v < kMin ? kMin : v > kMax ? kMax : int32_t(v);
        if (clamped != v) {
          log::warning("prefs: key " + quoteKey(key) + where + " holds " + std::to_string(v) +
                       ", outside the 32-bit range; reading it as " + std::to_string(clamped));
        }
        cache.insert_or_assign(key, clamped);
        break;
      }
      case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(s.stmt, 1);
        const int32_t clamped = !(d > kMin) ? kMin : !(d < kMax) ? kMax : int32_t(std::trunc(d));
        log::warning("prefs: key " + quoteKey(key) + where + " holds the non-integer " + std::to_string(d) +
                     "; reading it as " + std::to_string(clamped));
        cache.insert_or_assign(key, clamped);
        break;
      }
      default:
        log::warning("prefs: key " + quoteKey(key) + where + " holds no number; reading it as absent");
        break;
    }
  }
  return rc == SQLITE_DONE ? Outcome{} : fromCode(db, rc, "reading the stored keys");
}

// A connection being opened; whatever is left in it is closed on the way out.
struct Opening {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* clear = nullptr;
  prefs_detail::PrefMap cache;

  Opening() = default;
  Opening(const Opening&) = delete;
  Opening& operator=(const Opening&) = delete;
  ~Opening() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(clear);
    sqlite3_close(db);
  }
};

Outcome openFile(const fs::path& file, const SqlitePrefStoreSettings& settings, Opening& out) {
  std::error_code ec;
  const auto status = fs::symlink_status(file, ec);
  const bool existed = fs::exists(status);
  if (existed && !fs::is_regular_file(fs::status(file, ec))) return damaged("it is not a regular file");

  const int rc = sqlite3_open_v2(file.c_str(), &out.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    Outcome r = fromCode(out.db, rc, "open");
    // A file that is there but can't be opened is lost to us; aside it goes.
    if (existed) r.verdict = Verdict::Damaged;
    return r;
  }
  sqlite3_extended_result_codes(out.db, 1);
  sqlite3_busy_timeout(out.db, int(settings.busyTimeout.count()));
  // Closing a connection normally deletes the -wal and -shm files. Until the
  // file has passed its checks they may be all that is left of the player's
  // progress, so they must reach the damaged copy untouched.
  int persistWal = 1;
  sqlite3_file_control(out.db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);

  std::string mode;
  if (auto r = queryText(out.db, "PRAGMA journal_mode=WAL", mode); !r.ok()) return r;
  if (mode != "wal") return failed("cannot use a write-ahead log (journal mode stays " + mode + ")");
  // FULL syncs the log on every commit: a returned write survives a kill or a power cut.
  if (auto r = execute(out.db, settings.syncEachCommit ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
      !r.ok()) {
    return r;
  }

  std::string check;
  if (auto r = queryText(out.db, "PRAGMA quick_check", check); !r.ok()) return r;
  if (check != "ok") return damaged("integrity check: " + check);
  if (auto r = checkSchema(out.db, file); !r.ok()) return r;

  if (auto r = prepare(out.db,
                       "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                       &out.upsert);
      !r.ok()) {
    return r;
  }
  if (auto r = prepare(out.db, "DELETE FROM prefs", &out.clear); !r.ok()) return r;
  if (auto r = loadRows(out.db, file, out.cache); !r.ok()) return r;
  if (sqlite3_db_readonly(out.db, "main") == 1) return failed("the file is write-protected");
  persistWal = 0;
  sqlite3_file_control(out.db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
  return {};
}

std::string immutableUri(const fs::path& file) {
  std::string uri = "file:";
  for (const char c : file.string()) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[(unsigned char)c >> 4];
      uri += kHex[c & 0xf];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

// When the file can't be written (protected directory or file), its values
// can usually still be read, so the player keeps seeing their progress. Only
// the main file is read: a log that could not be folded into it is skipped.
bool readSnapshot(const fs::path& file, prefs_detail::PrefMap& cache) {
  if (!present(file)) return false;
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(immutableUri(file).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
            SQLITE_OK;
  prefs_detail::PrefMap rows;
  ok = ok && loadRows(db, file, rows).ok();
  sqlite3_close(db);
  if (ok) cache = std::move(rows);
  return ok;
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += std::string(suffix);
  return out;
}

// Renames the file (and its sidecars) to a name no earlier damaged copy uses.
std::optional<fs::path> moveAside(const fs::path& file, std::string& why) {
  const fs::path base = withSuffix(file, ".damaged-" + datafile::utcStamp());
  fs::path target = base;
  for (int n = 2; present(target); ++n) target = withSuffix(base, "-" + std::to_string(n));

  std::error_code ec;
  // Sidecars first: a stale log left beside a fresh file would be replayed into it.
  for (const char* sidecar : kSidecars) {
    const fs::path from = withSuffix(file, sidecar);
    if (!present(from)) continue;
    fs::rename(from, withSuffix(target, sidecar), ec);
    if (ec) {
      std::error_code removeEc;
      fs::remove(from, removeEc);
      if (removeEc) {
        why = "cannot move or remove " + from.string() + ": " + ec.message();
        return std::nullopt;
      }
    }
  }
  fs::rename(file, target, ec);
  if (ec) {
    why = ec.message();
    return std::nullopt;
  }
  return target;
}

}  // namespace

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const fs::path& dataDir, const SqlitePrefStoreSettings& settings) {
  std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore());
  store->file_ = dataDir / kFileName;
  const fs::path& file = store->file_;

  auto adopt = [&store](Opening& o) {
    store->db_ = std::exchange(o.db, nullptr);
    store->upsert_ = std::exchange(o.upsert, nullptr);
    store->clear_ = std::exchange(o.clear, nullptr);
    store->cache_ = std::move(o.cache);
  };

  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    log::error("prefs: cannot create the data directory " + dataDir.string() + " (" + ec.message() + "); " +
               kMemoryOnly);
    return store;
  }

  Outcome first;
  {
    Opening o;
    first = openFile(file, settings, o);
    if (first.ok()) {
      adopt(o);
      return store;
    }
  }
  if (first.verdict == Verdict::Failed) {
    const bool read = readSnapshot(file, store->cache_);
    log::error("prefs: cannot open " + file.string() + " (" + first.reason + "); " +
               (read ? "its values can be read, but changes are kept in memory for this run only" : kMemoryOnly));
    return store;
  }

  std::string why;
  const auto target = moveAside(file, why);
  const std::string damage = "prefs: " + file.string() + " is damaged (" + first.reason + ")";
  if (!target) {
    log::error(damage + " and cannot be moved aside (" + why + "); " + kMemoryOnly);
    return store;
  }
  Opening o;
  if (const Outcome second = openFile(file, settings, o); !second.ok()) {
    log::error(damage + "; moved it to " + target->string() + ", but a fresh store cannot be opened either (" +
               second.reason + "); " + kMemoryOnly);
    return store;
  }
  adopt(o);
  log::error(damage + "; moved it to " + target->string() + " and started a fresh store");
  return store;
}

SqlitePrefStore::~SqlitePrefStore() {
  flush();
  int unsaved = 0;
  for (const auto& [key, p] : pending_) unsaved += p.held ? 0 : 1;
  if (db_ != nullptr && (unsaved > 0 || clearPending_)) {
    log::error("prefs: closing " + file_.string() + " with " + std::to_string(unsaved) +
               " key(s) that could not be saved");
  }
  sqlite3_finalize(upsert_);
  sqlite3_finalize(clear_);
  sqlite3_close(db_);
}

int32_t SqlitePrefStore::getInt(std::string_view key, int32_t defaultValue) {
  auto it = cache_.find(key);
  return it == cache_.end() ? defaultValue : it->second;
}

bool SqlitePrefStore::hasKey(std::string_view key) { return cache_.contains(key); }

namespace {
template <class Map>
void putPending(Map& pending, std::string_view key, int32_t value, bool held) {
  if (auto it = pending.find(key); it != pending.end()) {
    it->second = {value, held};
  } else {
    pending.emplace(std::string(key), typename Map::mapped_type{value, held});
  }
}
}  // namespace

void SqlitePrefStore::setInt(std::string_view key, int32_t value) {
  prefs_detail::assign(cache_, key, value);
  if (db_ == nullptr) return;
  putPending(pending_, key, value, false);
  commit("save " + quoteKey(key) + " = " + std::to_string(value));
}

void SqlitePrefStore::setInts(std::span<const PrefWrite> writes) {
  if (writes.empty()) return;
  std::string what = "save";
  for (const PrefWrite& w : writes) {
    prefs_detail::assign(cache_, w.key, w.value);
    if (db_ != nullptr) putPending(pending_, w.key, w.value, false);
    what += (&w == writes.data() ? " " : ", ") + quoteKey(w.key) + " = " + std::to_string(w.value);
  }
  if (db_ == nullptr) return;
  commit(what);
}

void SqlitePrefStore::holdInt(std::string_view key, int32_t value) {
  prefs_detail::assign(cache_, key, value);
  if (db_ != nullptr) putPending(pending_, key, value, true);
}

void SqlitePrefStore::deleteAll() {
  cache_.clear();
  if (db_ == nullptr) return;
  // What was waiting is deleted with the rest.
  pending_.clear();
  clearPending_ = true;
  commit("delete the keys in " + file_.string());
}

void SqlitePrefStore::flush() {
  if (db_ == nullptr || (!clearPending_ && std::none_of(pending_.begin(), pending_.end(),
                                                         [](const auto& p) { return !p.second.held; }))) {
    return;
  }
  commit("save the keys left unsaved", false);
}

PrefSaveState SqlitePrefStore::saveState() const {
  int unsaved = 0;
  for (const auto& [key, p] : pending_) unsaved += p.held ? 0 : 1;
  return {db_ != nullptr, failedSaves_, unsaved + (clearPending_ ? 1 : 0)};
}

bool SqlitePrefStore::writePending(bool withHeld) {
  // IMMEDIATE takes the write lock up front, so a store locked by another
  // process is met here, inside the busy wait, and never halfway through.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  bool ok = true;
  if (clearPending_) {
    ok = sqlite3_step(clear_) == SQLITE_DONE;
    sqlite3_reset(clear_);
  }
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
    if (it->second.held && !withHeld) continue;
    sqlite3_bind_text(upsert_, 1, it->first.c_str(), int(it->first.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, it->second.value);
    ok = sqlite3_step(upsert_) == SQLITE_DONE;
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
  }
  return ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqlitePrefStore::commit(const std::string& what, bool withHeld) {
  if (writePending(withHeld)) {
    clearPending_ = false;
    if (withHeld) {
      pending_.clear();
    } else {
      std::erase_if(pending_, [](const auto& p) { return !p.second.held; });
    }
    return true;
  }
  const std::string reason = sqlite3_errmsg(db_);
  if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  ++failedSaves_;
  log::error("prefs: cannot " + what + " (" + file_.string() + ": " + reason +
             "); the game goes on with the new value and saves it with the next write or when it closes");
  return false;
}

}  // namespace bt
