/*
 * Opens an address in a new tab, after turning a non-web one into its web form where that works,
 * and queues failures until the caller collects them.
 */
#include "device/web/WebLinkOpener.h"

#include <emscripten.h>

#include <utility>

#include "platform/log/Log.h"

namespace bt {
namespace {

// Searching backwards from position 0 can match only at the very start, and case counts.
bool isWebAddress(const std::string& a) { return a.rfind("https://", 0) == 0 || a.rfind("http://", 0) == 0; }

}  // namespace

bool WebLinkOpener::open(const std::string& address) {
  std::string target = address;
  if (!isWebAddress(target)) target = storeWebAddress(address);
  if (!isWebAddress(target)) {
    log::warning("cannot open " + address + " in a browser tab");
    failed_.push_back(address);
    return false;
  }
  // A blocked pop-up is a failed open the player is told about.
  const int opened = EM_ASM_INT({ return window.open(UTF8ToString($0), "_blank", "noopener") ? 1 : 0; }, target.c_str());
  if (!opened) {
    failed_.push_back(address);
    return false;
  }
  log::info("opening " + target);
  return true;
}

// Hands the list over and leaves it empty, so a failure is reported once.
std::vector<std::string> WebLinkOpener::takeFailedOpens() { return std::exchange(failed_, {}); }

}  // namespace bt
