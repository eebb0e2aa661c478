#pragma once
// The page: links open in a new browser tab. Phone store addresses open as the
// store's web page; anything that is not an http(s) address is refused, so no
// script or data address can reach the page.

#include <string>
#include <vector>

#include "platform/system/LinkOpener.h"

namespace bt {

class WebLinkOpener final : public LinkOpener {
 public:
  bool open(const std::string& address) override;
  std::vector<std::string> takeFailedOpens() override;

 private:
  std::vector<std::string> failed_;
};

}  // namespace bt
