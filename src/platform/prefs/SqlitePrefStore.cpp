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
  // A lock or an I/O error: the same open may well work a moment later.
  bool passing = false;
  [[nodiscard]] bool ok() const { return verdict == Verdict::Ok; }
};

Outcome damaged(std::string reason) { return {Verdict::Damaged, std::move(reason)}; }
Outcome failed(std::string reason, bool passing = false) { return {Verdict::Failed, std::move(reason), passing}; }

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
  if (isDamageCode(rc)) return damaged(std::move(reason));
  const int primary = rc & 0xff;
  const bool passing =
      primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_IOERR || primary == SQLITE_PROTOCOL;
  return failed(std::move(reason), passing);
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

struct Column {
  std::string name, type;
  bool notNull = false;
  int pk = 0;
};

Outcome tableColumns(sqlite3* db, const char* pragma, std::vector<Column>& columns) {
  Statement info;
  if (auto r = prepare(db, pragma, &info.stmt); !r.ok()) return r;
  int rc;
  while ((rc = sqlite3_step(info.stmt)) == SQLITE_ROW) {
    columns.push_back({columnText(info.stmt, 1), columnText(info.stmt, 2), sqlite3_column_int(info.stmt, 3) != 0,
                       sqlite3_column_int(info.stmt, 5)});
  }
  return rc == SQLITE_DONE ? Outcome{} : fromCode(db, rc, pragma);
}

bool keyValueLayout(const std::vector<Column>& columns, const char* valueType) {
  return columns.size() == 2 && columns[0].name == "key" && sqlite3_stricmp(columns[0].type.c_str(), "TEXT") == 0 &&
         columns[0].pk == 1 && columns[1].name == "value" &&
         sqlite3_stricmp(columns[1].type.c_str(), valueType) == 0 && columns[1].notNull && columns[1].pk == 0;
}

// Stores from before texts existed have only the prefs table: the texts table
// joins them on the first open that may write.
Outcome checkTextsTable(sqlite3* db) {
  std::string type;
  if (auto r = queryText(db, "SELECT type FROM sqlite_master WHERE name = 'texts'", type); !r.ok()) return r;
  if (type.empty()) {
    return execute(db, "CREATE TABLE IF NOT EXISTS texts(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
  }
  if (type != "table") return damaged("its texts entry is not a table");
  std::vector<Column> columns;
  if (auto r = tableColumns(db, "PRAGMA table_info(texts)", columns); !r.ok()) return r;
  if (!keyValueLayout(columns, "TEXT")) return damaged("its texts table has an unexpected layout");
  return {};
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
  if (auto r = checkTextsTable(db); !r.ok()) return r;

  std::vector<Column> columns;
  if (auto r = tableColumns(db, "PRAGMA table_info(prefs)", columns); !r.ok()) return r;
  if (!keyValueLayout(columns, "INTEGER")) return damaged("its prefs table has an unexpected layout");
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

Outcome loadTexts(sqlite3* db, const fs::path& file, prefs_detail::TextMap& cache) {
  Statement s;
  if (auto r = prepare(db, "SELECT key, value FROM texts", &s.stmt); !r.ok()) return r;
  int rc;
  while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    if (sqlite3_column_type(s.stmt, 0) == SQLITE_NULL) continue;
    const std::string key = columnText(s.stmt, 0);
    const int type = sqlite3_column_type(s.stmt, 1);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB) {
      log::warning("prefs: text key " + quoteKey(key) + " in " + file.string() + " holds no text; reading it as absent");
      continue;
    }
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s.stmt, 1));
    cache.insert_or_assign(key, bytes ? std::string(bytes, size_t(sqlite3_column_bytes(s.stmt, 1))) : std::string());
  }
  return rc == SQLITE_DONE ? Outcome{} : fromCode(db, rc, "reading the stored texts");
}

// A connection being opened; whatever is left in it is closed on the way out.
struct Opening {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* clear = nullptr;
  sqlite3_stmt* upsertText = nullptr;
  sqlite3_stmt* clearTexts = nullptr;
  prefs_detail::PrefMap cache;
  prefs_detail::TextMap texts;

  Opening() = default;
  Opening(const Opening&) = delete;
  Opening& operator=(const Opening&) = delete;
  ~Opening() { reset(); }
  void reset() {
    sqlite3_finalize(std::exchange(upsert, nullptr));
    sqlite3_finalize(std::exchange(clear, nullptr));
    sqlite3_finalize(std::exchange(upsertText, nullptr));
    sqlite3_finalize(std::exchange(clearTexts, nullptr));
    sqlite3_close(std::exchange(db, nullptr));
    cache.clear();
    texts.clear();
  }
};

Outcome openFile(const fs::path& file, const SqlitePrefStoreSettings& settings, Opening& out) {
  std::error_code ec;
  const auto status = fs::symlink_status(file, ec);
  const bool existed = fs::exists(status);
  if (existed && !fs::is_regular_file(fs::status(file, ec))) return damaged("it is not a regular file");

  // Opening reads no bytes: a file that cannot be opened (permissions) is not
  // damaged, and moving it aside would hide the player's progress from them.
  const int rc = sqlite3_open_v2(file.c_str(), &out.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return fromCode(out.db, rc, "open");
  sqlite3_extended_result_codes(out.db, 1);
  sqlite3_busy_timeout(out.db, int(settings.busyTimeout.count()));
  // Closing a connection normally deletes the -wal and -shm files. Until the
  // file has passed its checks they may be all that is left of the player's
  // progress, so they must reach the damaged copy untouched.
  int persistWal = 1;
  sqlite3_file_control(out.db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);

  std::string mode;
  if (auto r = queryText(out.db, "PRAGMA journal_mode=WAL", mode); !r.ok()) return r;
  if (mode != "wal") return failed("cannot use a write-ahead log (journal mode stays " + mode + ")", true);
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
  if (auto r = prepare(out.db,
                       "INSERT INTO texts(key, value) VALUES(?1, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                       &out.upsertText);
      !r.ok()) {
    return r;
  }
  if (auto r = prepare(out.db, "DELETE FROM texts", &out.clearTexts); !r.ok()) return r;
  if (auto r = loadRows(out.db, file, out.cache); !r.ok()) return r;
  if (auto r = loadTexts(out.db, file, out.texts); !r.ok()) return r;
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
bool readSnapshot(const fs::path& file, prefs_detail::PrefMap& cache, prefs_detail::TextMap& texts) {
  if (!present(file)) return false;
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(immutableUri(file).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
            SQLITE_OK;
  prefs_detail::PrefMap rows;
  ok = ok && loadRows(db, file, rows).ok();
  // A store older than texts has none to show.
  prefs_detail::TextMap textRows;
  if (ok && !loadTexts(db, file, textRows).ok()) textRows.clear();
  sqlite3_close(db);
  if (ok) {
    cache = std::move(rows);
    texts = std::move(textRows);
  }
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

const char* entryKind(const fs::file_status& st) {
  switch (st.type()) {
    case fs::file_type::directory: return "a directory";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::symlink: return "a link";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::character:
    case fs::file_type::block: return "a device";
    default: return "not a file";
  }
}

// SQLite opens a -shm that is a directory or follows a -wal that is a FIFO or
// a link to a device as if they were files, and then every start or every save
// fails. The store never makes such entries, so they are set aside (the
// connection is closed at this point) and SQLite makes fresh files.
void setOddSidecarsAside(const fs::path& file) {
  for (const char* sidecar : kSidecars) {
    const fs::path entry = withSuffix(file, sidecar);
    std::error_code ec;
    const auto st = fs::symlink_status(entry, ec);
    if (!fs::exists(st) || fs::is_regular_file(st)) continue;
    std::string why;
    const std::string what = "prefs: " + entry.string() + " is " + entryKind(st) + ", not a file";
    if (const auto target = datafile::setAside(entry, why)) {
      log::error(what + "; moved it to " + target->string());
    } else {
      log::error(what + " and cannot be moved aside (" + why + ")");
    }
  }
}

// Another copy of the game opening the same store (two started at once on a
// fresh folder) or a passing I/O error fails one attempt; the next one works.
Outcome openWithBusyWait(const fs::path& file, const SqlitePrefStoreSettings& settings, Opening& out) {
  const auto deadline = std::chrono::steady_clock::now() + settings.busyTimeout;
  for (int attempt = 0;; ++attempt) {
    Outcome r = openFile(file, settings, out);
    if (r.ok() || !r.passing || (attempt > 0 && std::chrono::steady_clock::now() >= deadline)) return r;
    out.reset();
    ::usleep(10'000);
  }
}

}  // namespace

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const fs::path& dataDir, const SqlitePrefStoreSettings& settings) {
  std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(settings));
  store->file_ = dataDir / kFileName;
  store->openAtStart(dataDir);
  return store;
}

void SqlitePrefStore::openAtStart(const fs::path& dataDir) {
  const fs::path& file = file_;
  auto adopt = [this](Opening& o) {
    db_ = std::exchange(o.db, nullptr);
    upsert_ = std::exchange(o.upsert, nullptr);
    clear_ = std::exchange(o.clear, nullptr);
    upsertText_ = std::exchange(o.upsertText, nullptr);
    clearTexts_ = std::exchange(o.clearTexts, nullptr);
    cache_ = std::move(o.cache);
    texts_ = std::move(o.texts);
  };
  const std::string retry = "changes are kept in memory and each save tries to open it again";

  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    log::error("prefs: cannot create the data directory " + dataDir.string() + " (" + ec.message() + "); " + retry);
    return;
  }
  setOddSidecarsAside(file);

  const bool existed = present(file);
  Outcome first;
  {
    Opening o;
    first = openWithBusyWait(file, settings_, o);
    if (first.ok()) {
      adopt(o);
      return;
    }
  }
  if (first.verdict == Verdict::Failed) {
    const bool read = readSnapshot(file, cache_, texts_);
    // What could not be read must not be written over by a run that never saw it.
    mayReopen_ = read || !existed;
    log::error("prefs: cannot open " + file.string() + " (" + first.reason + "); " +
               (read         ? "its values can be read; " + retry
                : mayReopen_ ? retry
                             : "it is left as it is, and changes are kept in memory for this run only"));
    return;
  }

  std::string why;
  const auto target = moveAside(file, why);
  const std::string damage = "prefs: " + file.string() + " is damaged (" + first.reason + ")";
  if (!target) {
    mayReopen_ = false;
    log::error(damage + " and cannot be moved aside (" + why + "); " + kMemoryOnly);
    return;
  }
  Opening o;
  if (const Outcome second = openWithBusyWait(file, settings_, o); !second.ok()) {
    log::error(damage + "; moved it to " + target->string() + ", but a fresh store cannot be opened either (" +
               second.reason + "); " + retry);
    return;
  }
  adopt(o);
  log::error(damage + "; moved it to " + target->string() + " and started a fresh store");
}

bool SqlitePrefStore::reopen() {
  if (db_ != nullptr) return true;
  if (!mayReopen_) return false;
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  Opening o;
  Outcome r = ec ? failed("cannot create the data directory: " + ec.message()) : Outcome{};
  if (r.ok()) {
    setOddSidecarsAside(file_);
    r = openFile(file_, settings_, o);
  }
  reopenMayPass_ = r.passing;
  if (!r.ok()) {
    // Once is enough: the same failure would fill the log with every save.
    if (!std::exchange(reopenFailureLogged_, true)) {
      log::warning("prefs: still cannot open " + file_.string() + " (" + r.reason +
                   "); the next save tries again");
    }
    return false;
  }
  db_ = std::exchange(o.db, nullptr);
  upsert_ = std::exchange(o.upsert, nullptr);
  clear_ = std::exchange(o.clear, nullptr);
  upsertText_ = std::exchange(o.upsertText, nullptr);
  clearTexts_ = std::exchange(o.clearTexts, nullptr);
  // The run goes on with the values it has shown; what it wrote meanwhile is saved now.
  log::info("prefs: opened " + file_.string() + "; saving the " + std::to_string(dueKeys()) +
            " key(s) kept in memory so far");
  return true;
}

SqlitePrefStore::~SqlitePrefStore() {
  closingWrite();
  sqlite3_finalize(upsert_);
  sqlite3_finalize(clear_);
  sqlite3_finalize(upsertText_);
  sqlite3_finalize(clearTexts_);
  sqlite3_close(db_);
}

void SqlitePrefStore::closingWrite() {
  if (dueKeys() == 0 && !clearPending_) return;
  // Nothing comes after this write, so it may wait for another program's lock
  // (or for a store that is still closed) much longer than a save in play.
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + settings_.closeWait;
  while (db_ == nullptr && mayReopen_ && !reopen() && reopenMayPass_ && Clock::now() < deadline) ::usleep(50'000);
  if (db_ != nullptr) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    sqlite3_busy_timeout(db_, int(std::max<int64_t>(left.count(), 0)));
    commit("save the keys left unsaved", false);
  }
  if (dueKeys() == 0 && !clearPending_) return;
  std::string keys;
  for (const auto& [key, p] : pending_) {
    if (p.due) keys += (keys.empty() ? "" : ", ") + quoteKey(key);
  }
  for (const auto& [key, text] : textsDue_) keys += (keys.empty() ? "" : ", ") + quoteKey(key);
  if (clearPending_) keys += std::string(keys.empty() ? "" : ", ") + "the deletion of every key";
  if (db_ == nullptr) {
    // Told already when it could not be opened.
    log::warning("prefs: " + file_.string() + " could not be opened in this run; closing without saving " + keys);
  } else {
    log::error("prefs: gave up saving to " + file_.string() + " at close after waiting up to " +
               std::to_string(settings_.closeWait.count()) + " ms; not saved: " + keys);
  }
}

int32_t SqlitePrefStore::getInt(std::string_view key, int32_t defaultValue) {
  auto it = cache_.find(key);
  return it == cache_.end() ? defaultValue : it->second;
}

bool SqlitePrefStore::hasKey(std::string_view key) { return cache_.contains(key); }

std::string SqlitePrefStore::getText(std::string_view key, std::string_view defaultValue) {
  auto it = texts_.find(key);
  return it == texts_.end() ? std::string(defaultValue) : it->second;
}

void SqlitePrefStore::setText(std::string_view key, std::string_view value) {
  prefs_detail::assign(texts_, key, std::string(value));
  prefs_detail::assign(textsDue_, key, std::string(value));
  commit("save the text " + quoteKey(key));
}

namespace {
template <class Map>
typename Map::mapped_type& pendingFor(Map& pending, std::string_view key) {
  if (auto it = pending.find(key); it != pending.end()) return it->second;
  return pending.emplace(std::string(key), typename Map::mapped_type{}).first->second;
}
}  // namespace

void SqlitePrefStore::setInt(std::string_view key, int32_t value) {
  prefs_detail::assign(cache_, key, value);
  pendingFor(pending_, key) = {value, std::nullopt};
  commit("save " + quoteKey(key) + " = " + std::to_string(value));
}

void SqlitePrefStore::setInts(std::span<const PrefWrite> writes) {
  if (writes.empty()) return;
  std::string what = "save";
  for (const PrefWrite& w : writes) {
    prefs_detail::assign(cache_, w.key, w.value);
    pendingFor(pending_, w.key) = {w.value, std::nullopt};
    what += (&w == writes.data() ? " " : ", ") + quoteKey(w.key) + " = " + std::to_string(w.value);
  }
  commit(what);
}

void SqlitePrefStore::holdInt(std::string_view key, int32_t value) {
  prefs_detail::assign(cache_, key, value);
  // A value owed by an earlier write stays owed: the closing write saves it
  // even if nothing comes to carry this one.
  pendingFor(pending_, key).held = value;
}

void SqlitePrefStore::deleteAll() {
  cache_.clear();
  texts_.clear();
  // What was waiting is deleted with the rest.
  pending_.clear();
  textsDue_.clear();
  clearPending_ = true;
  commit("delete the keys in " + file_.string());
}

void SqlitePrefStore::replaceAll(std::span<const PrefWrite> writes) {
  cache_.clear();
  texts_.clear();
  pending_.clear();
  textsDue_.clear();
  clearPending_ = true;
  for (const PrefWrite& w : writes) {
    prefs_detail::assign(cache_, w.key, w.value);
    pendingFor(pending_, w.key) = {w.value, std::nullopt};
  }
  commit("replace the keys in " + file_.string());
}

void SqlitePrefStore::flush() {
  if (!clearPending_ && dueKeys() == 0) return;
  commit("save the keys left unsaved", false);
}

int SqlitePrefStore::dueKeys() const {
  return int(std::count_if(pending_.begin(), pending_.end(), [](const auto& p) { return p.second.due.has_value(); })) +
         int(textsDue_.size());
}

PrefSaveState SqlitePrefStore::saveState() const {
  return {db_ != nullptr, db_ != nullptr || mayReopen_, failedSaves_, dueKeys() + (clearPending_ ? 1 : 0)};
}

bool SqlitePrefStore::writePending() {
  // IMMEDIATE takes the write lock up front, so a store locked by another
  // process is met here, inside the busy wait, and never halfway through.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  bool ok = true;
  if (clearPending_) {
    ok = sqlite3_step(clear_) == SQLITE_DONE && sqlite3_step(clearTexts_) == SQLITE_DONE;
    sqlite3_reset(clear_);
    sqlite3_reset(clearTexts_);
  }
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
    if (!it->second.due) continue;
    sqlite3_bind_text(upsert_, 1, it->first.c_str(), int(it->first.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, *it->second.due);
    ok = sqlite3_step(upsert_) == SQLITE_DONE;
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
  }
  for (auto it = textsDue_.begin(); ok && it != textsDue_.end(); ++it) {
    sqlite3_bind_text(upsertText_, 1, it->first.c_str(), int(it->first.size()), SQLITE_STATIC);
    // As a blob: the bytes come back exactly as written, valid UTF-8 or not.
    sqlite3_bind_blob(upsertText_, 2, it->second.data(), int(it->second.size()), SQLITE_STATIC);
    ok = sqlite3_step(upsertText_) == SQLITE_DONE;
    sqlite3_reset(upsertText_);
    sqlite3_clear_bindings(upsertText_);
  }
  return ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqlitePrefStore::commit(const std::string& what, bool withHeld) {
  if (withHeld) {
    // The held values join this write: from here on they are owed like its own,
    // so a failure leaves all of them for the next commit and the closing one.
    for (auto& [key, p] : pending_) {
      if (p.held) p.due = std::exchange(p.held, std::nullopt);
    }
  }
  if (!reopen()) return false;
  if (writePending()) {
    clearPending_ = false;
    textsDue_.clear();
    for (auto it = pending_.begin(); it != pending_.end();) {
      it->second.due.reset();
      it = it->second.held ? std::next(it) : pending_.erase(it);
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
