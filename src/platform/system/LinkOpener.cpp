#include "platform/system/LinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/log/Log.h"

extern char** environ;

namespace bt {

struct DesktopLinkOpener::State {
  std::mutex mutex;
  std::condition_variable idle;
  int running = 0;
  std::vector<std::string> failed;
};

namespace {

// "scheme:" at the start, as RFC 3986 spells a scheme; nothing else is handed
// to the opener, so an address can never start with '-' and pass for an option.
bool hasScheme(const std::string& address) {
  if (address.empty() || !std::isalpha(static_cast<unsigned char>(address[0]))) return false;
  for (std::size_t i = 1; i < address.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(address[i]);
    if (c == ':') return i + 1 < address.size();
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

// Starts the opener; returns its pid or -1.
pid_t spawn(const std::string& program, const std::string& address) {
  std::string prog = program;
  std::string arg = address;
  std::vector<char*> argv{prog.data(), arg.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Waits for the child; true when it ended with status 0.
bool succeeded(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

std::string storeWebAddress(const std::string& address) {
  if (startsWith(address, "market://details?")) {
    return "https://play.google.com/store/apps/details?" + address.substr(std::char_traits<char>::length("market://details?"));
  }
  if (startsWith(address, "market://search?")) {
    return "https://play.google.com/store/search?" + address.substr(std::char_traits<char>::length("market://search?"));
  }
  return {};
}

DesktopLinkOpener::DesktopLinkOpener(DesktopLinkOpenerSettings settings)
    : settings_(std::move(settings)), state_(std::make_shared<State>()) {}

// Handlers still running (a browser the opener waits for) keep their waiting
// threads; those own the shared state, so the game can close without them.
DesktopLinkOpener::~DesktopLinkOpener() = default;

bool DesktopLinkOpener::open(const std::string& address) {
  if (!hasScheme(address)) {
    log::warning("not opening '" + address + "': it is not an address");
    return false;
  }
  const pid_t pid = spawn(settings_.program, address);
  if (pid < 0) {
    log::warning("cannot open " + address + ": " + settings_.program + " is not available");
    return false;
  }
  log::info("opening " + address);
  {
    std::lock_guard lock(state_->mutex);
    ++state_->running;
  }
  std::thread([state = state_, program = settings_.program, address, pid] {
    bool ok = succeeded(pid);
    if (!ok) {
      // A desktop has no handler for the phone store's addresses; its web page does the same.
      const std::string web = storeWebAddress(address);
      if (!web.empty()) {
        const pid_t second = spawn(program, web);
        ok = second >= 0 && succeeded(second);
      }
    }
    std::lock_guard lock(state->mutex);
    if (!ok) state->failed.push_back(address);
    --state->running;
    state->idle.notify_all();
  }).detach();
  return true;
}

std::vector<std::string> DesktopLinkOpener::takeFailedOpens() {
  std::lock_guard lock(state_->mutex);
  std::vector<std::string> out = std::move(state_->failed);
  state_->failed.clear();
  for (const std::string& a : out) log::warning("could not open " + a + ": the desktop has no handler for it");
  return out;
}

void DesktopLinkOpener::waitForOpens() {
  std::unique_lock lock(state_->mutex);
  state_->idle.wait(lock, [this] { return state_->running == 0; });
}

}  // namespace bt
