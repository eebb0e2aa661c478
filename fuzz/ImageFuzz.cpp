// The image decoder, whatever a texture file holds.
#include <cstdint>
#include <string>

#include "platform/render/ImageFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  (void)bt::decodeImage({data, size}, why);
  return 0;
}
