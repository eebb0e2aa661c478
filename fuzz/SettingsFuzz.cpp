// The local services settings file, as the player may write it.
#include <cstdint>
#include <string>

#include "platform/log/Log.h"
#include "platform/services/LocalServiceSettings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  bt::log::setSink([](bt::LogLevel, std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bt::LocalServiceSettings s =
      bt::parseLocalServiceSettings(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
  (void)s;
  return 0;
}
