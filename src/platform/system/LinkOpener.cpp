#include "platform/system/LinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include "platform/log/Log.h"

extern char** environ;

namespace bt {

bool DesktopLinkOpener::open(const std::string& address) {
  // Only addresses the game knows are passed, but never through a shell all the same.
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(address.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    log::warning("cannot open " + address + ": xdg-open is not available");
    return false;
  }
  log::info("opening " + address);
  // Reap it without waiting for the browser; xdg-open itself returns quickly.
  int status = 0;
  waitpid(pid, &status, WNOHANG);
  return true;
}

}  // namespace bt
