/*
 * Reads, appends to, replaces and renames files through POSIX calls, turning each failure into a
 * short phrase that a caller can put after the file's name. Reading and appending open first and
 * then examine the open descriptor, so the entry checked is the entry used. Replacing goes through
 * a temporary file, which must be complete and synced before it takes the real name. No state is
 * kept between calls.
 */
#include "platform/prefs/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace bt::datafile {
namespace fs = std::filesystem;
namespace {

std::string errnoText() { return std::strerror(errno); }

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// Closes the descriptor on every return path; -1 marks a failed open and is left alone.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// A write may take fewer bytes than asked: if 4 of 10 go out, the loop sends the other 6. An
// interrupted call is repeated, while a result of 0 counts as failure so the loop cannot spin.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

}  // namespace

std::string utcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &tm);
  return buffer;
}

ReadResult readRegular(const fs::path& file, std::size_t maxBytes) {
  ReadResult r;
  // Non-blocking, so a FIFO with no writer cannot hold the start.
  Fd f{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (f.fd < 0) {
    if (errno == ENOENT) return r;
    r.status = ReadResult::Status::Failed;
    r.why = "cannot be opened: " + errnoText();
    return r;
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) {
    r.status = ReadResult::Status::Failed;
    r.why = "cannot be examined: " + errnoText();
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.status = ReadResult::Status::NotRegular;
    r.why = std::string("is ") + kindOf(st.st_mode) + ", not a file";
    return r;
  }
  if (std::size_t(st.st_size) > maxBytes) {
    r.status = ReadResult::Status::TooLarge;
    r.why = "is too large (" + std::to_string(st.st_size) + " bytes)";
    return r;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(f.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.status = ReadResult::Status::Failed;
      r.why = "cannot be read: " + errnoText();
      r.bytes.clear();
      return r;
    }
    if (n == 0) break;
    r.bytes.append(buffer, std::size_t(n));
    // The file may grow after fstat, so the cap is checked again as data arrives. A file of
    // exactly maxBytes passes both checks.
    if (r.bytes.size() > maxBytes) {
      r.status = ReadResult::Status::TooLarge;
      r.why = "is too large";
      r.bytes.clear();
      return r;
    }
  }
  r.status = ReadResult::Status::Ok;
  return r;
}

bool appendRegular(const fs::path& file, std::string_view bytes, std::string& why) {
  // O_NONBLOCK: opening a FIFO with no reader fails at once (ENXIO) instead of waiting.
  Fd f{::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644)};
  if (f.fd < 0) {
    why = errno == ENXIO ? "is a FIFO, not a file" : "cannot be opened: " + errnoText();
    return false;
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = std::string("is ") + kindOf(st.st_mode) + ", not a file";
    return false;
  }
  if (!writeAll(f.fd, bytes)) {
    why = "cannot be written: " + errnoText();
    return false;
  }
  return true;
}

bool writeAtomically(const fs::path& file, std::string_view bytes, std::string& why) {
  std::error_code ec;
  // The error is ignored here because a missing folder makes the open below fail, and that failure
  // is reported.
  fs::create_directories(file.parent_path(), ec);
  fs::path temp = file;
  // The temporary file sits in the same folder because rename cannot cross file systems. With
  // process id 42, "a" is written as "a.tmp-42", so two running processes do not share one.
  temp += ".tmp-" + std::to_string(::getpid());
  {
    Fd f{::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644)};
    if (f.fd < 0) {
      why = "cannot be written (" + temp.string() + "): " + errnoText();
      return false;
    }
    // Synced before the rename; otherwise a power cut could leave the real name on incomplete
    // data.
    if (!writeAll(f.fd, bytes) || ::fsync(f.fd) != 0) {
      // The text is taken before the removal, which may change errno.
      why = "cannot be written: " + errnoText();
      fs::remove(temp, ec);
      return false;
    }
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    why = "cannot be replaced: " + errnoText();
    fs::remove(temp, ec);
    return false;
  }
  // The rename itself lasts only once the folder is synced.
  Fd dir{::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  // The result is not checked: the new content is already in place, so the call still succeeds.
  if (dir.fd >= 0) ::fsync(dir.fd);
  return true;
}

std::optional<fs::path> setAside(const fs::path& file, std::string& why) {
  fs::path base = file;
  base += ".damaged-" + utcStamp();
  fs::path target = base;
  std::error_code ec;
  // rename would silently replace an existing file, so a taken name gets "-2", then "-3".
  // symlink_status does not follow links, so a dangling link also counts as taken.
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) {
    target = base;
    target += "-" + std::to_string(n);
  }
  if (::rename(file.c_str(), target.c_str()) != 0) {
    why = errnoText();
    return std::nullopt;
  }
  return target;
}

}  // namespace bt::datafile
