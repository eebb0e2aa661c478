/*
 * Keeps baked meshes on disk and clears out what interrupted bakes left behind. A file that can't
 * be used or stored costs a warning and gives empty bytes or false, so the caller can carry on
 * without a cache. The sweep reads the writer's process number from each file name and takes its
 * own number for stale, so it must run before this process's first write().
 */
#include "platform/nav/NavCache.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>

#include "platform/log/Log.h"
#include "platform/prefs/DataFile.h"

namespace bt::navcache {

std::vector<std::uint8_t> read(const std::filesystem::path& file) {
  const datafile::ReadResult r = datafile::readRegular(file, 256u << 20);
  if (r.ok()) return {r.bytes.begin(), r.bytes.end()};
  // A missing file is the ordinary case and passes without a warning; any other failure moves the
  // entry aside.
  if (r.status == datafile::ReadResult::Status::Absent) return {};
  std::string why;
  const auto aside = datafile::setAside(file, why);
  log::warning("navigation: cached mesh " + file.string() + " " + r.why + "; baking afresh" +
               (aside ? "; moved it to " + aside->string() : "; it cannot be moved aside (" + why + ")"));
  return {};
}

bool write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::string why;
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (datafile::writeAtomically(file, view, why)) return true;
  log::warning("navigation: could not store the bake in " + file.string() + ": " + why);
  return false;
}

namespace {

// The writer's process number of a bake's temporary, or 0 when the name is no such temporary.
pid_t temporaryWriter(const std::string& name) {
  const auto mark = name.rfind(".tmp-");
  // `mark < 4` keeps `mark - 4` from wrapping. In "nav-a.bin.tmp-123" the mark is 9, ".bin" starts
  // at 5 and the digits at 14.
  if (name.rfind("nav-", 0) != 0 || mark == std::string::npos || mark < 4 ||
      name.compare(mark - 4, 4, ".bin") != 0) {
    return 0;
  }
  const char* first = name.data() + mark + 5;
  const char* last = name.data() + name.size();
  long pid = 0;
  const auto [end, ec] = std::from_chars(first, last, pid);
  // Refuses trailing characters and numbers too big for pid_t, and also zero and negatives, which
  // kill() would take for process groups.
  if (ec != std::errc() || end != last || first == last || pid <= 0 || pid != pid_t(pid)) return 0;
  return pid_t(pid);
}

// Signal 0 only probes; EPERM means the process exists but may not be signalled.
bool running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

int removeStaleTemporaries(const std::filesystem::path& cacheDir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(cacheDir, ec);
  if (ec) return 0;
  int removed = 0;
  for (const fs::directory_entry& entry : it) {
    const pid_t writer = temporaryWriter(entry.path().filename().string());
    if (writer == 0 || !entry.is_regular_file(ec)) continue;
    if (writer != ::getpid() && running(writer)) continue;  // still being written
    // False without an error means the file was already gone: neither counted nor logged.
    if (fs::remove(entry.path(), ec)) {
      ++removed;
    } else if (ec) {
      log::warning("navigation: cannot remove the stale " + entry.path().string() + ": " + ec.message());
    }
  }
  if (removed > 0) {
    log::info("navigation: removed " + std::to_string(removed) + " temporary file(s) a stopped bake left in " +
              cacheDir.string());
  }
  return removed;
}

}  // namespace bt::navcache
