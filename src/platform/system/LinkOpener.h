#pragma once
// Opens an address (a store page) with the system's handler.

#include <string>
#include <vector>

namespace bt {

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // False when no handler could be started (logged).
  virtual bool open(const std::string& address) = 0;
};

// The desktop: runs xdg-open with the address as its one argument (no shell,
// so no address can become a command).
class DesktopLinkOpener final : public LinkOpener {
 public:
  bool open(const std::string& address) override;
};

// Headless runs and tests: remembers what was asked.
class RecordingLinkOpener final : public LinkOpener {
 public:
  bool open(const std::string& address) override {
    opened.push_back(address);
    return true;
  }
  std::vector<std::string> opened;
};

}  // namespace bt
