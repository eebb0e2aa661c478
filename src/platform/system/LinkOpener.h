#pragma once
// Opens an address (a store page) with the system's handler.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bt {

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // False when no handler could be started (logged). The handler may still
  // fail later; such an address is returned once by takeFailedOpens().
  virtual bool open(const std::string& address) = 0;
  // Addresses whose handler ended in failure since the last call (main thread).
  virtual std::vector<std::string> takeFailedOpens() { return {}; }
};

// A phone store address as the store's web page: "market://details?id=X"
// becomes "https://play.google.com/store/apps/details?id=X", a search the
// store's web search; empty for anything else.
std::string storeWebAddress(const std::string& address);

struct DesktopLinkOpenerSettings {
  std::string program = "xdg-open";
};

// The desktop: runs the opener program with the address as its one argument
// (no shell, so no address can become a command; only addresses that begin
// with a scheme are passed, so none can be read as an option). Each child is
// waited for on a thread of its own, so none is left a zombie and the game
// never waits for a browser. A store address the desktop has no handler for
// is opened again as the store's web page.
class DesktopLinkOpener final : public LinkOpener {
 public:
  explicit DesktopLinkOpener(DesktopLinkOpenerSettings settings = {});
  ~DesktopLinkOpener() override;
  bool open(const std::string& address) override;
  std::vector<std::string> takeFailedOpens() override;
  // Blocks until every handler started so far has ended (tests).
  void waitForOpens();

  struct State;

 private:
  DesktopLinkOpenerSettings settings_;
  std::shared_ptr<State> state_;
};

// Headless runs and tests: remembers what was asked.
class RecordingLinkOpener final : public LinkOpener {
 public:
  bool open(const std::string& address) override {
    opened.push_back(address);
    return true;
  }
  std::vector<std::string> takeFailedOpens() override { return std::exchange(failed, {}); }
  std::vector<std::string> opened;
  std::vector<std::string> failed;  // a test puts addresses here to play a failed open
};

}  // namespace bt
