/*
 * Picks the folder by trying sources in turn; each helper returns an empty path when it has
 * nothing usable, and the caller then moves on to the next.
 */
#include "platform/prefs/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace bt {
namespace {

constexpr const char* kAppDir = "burrowtide";

// XDG asks for relative values to be ignored, so an absolute path or nothing.
std::filesystem::path absoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

std::filesystem::path homeDir() {
  if (auto home = absoluteEnv("HOME"); !home.empty()) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it knows no limit, hence the fallback size. The strings in entry point
  // into this buffer, so it must live until pw_dir has been copied into the returned path.
  std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

}  // namespace

std::filesystem::path defaultDataDir() {
  if (auto xdg = absoluteEnv("XDG_DATA_HOME"); !xdg.empty()) return xdg / kAppDir;
  if (auto home = homeDir(); !home.empty()) return home / ".local" / "share" / kAppDir;
  return std::filesystem::path(".") / kAppDir;
}

}  // namespace bt
