// The remembered consent answer, whatever the file holds.
#include <cstdint>
#include <string_view>

#include "platform/services/ConsentService.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)bt::parseConsentState(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
