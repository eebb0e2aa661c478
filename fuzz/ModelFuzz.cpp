// The model loader (glTF and GLB, with embedded textures), whatever a model file holds.
#include <cstdint>

#include "platform/anim/ModelAsset.h"
#include "platform/log/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  bt::log::setSink([](bt::LogLevel, std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // No folder beside it: a URI naming another file finds nothing.
  (void)bt::loadModelFromMemory({data, size}, "fuzz", "/nonexistent", bt::ModelLoadSettings{});
  return 0;
}
