// The navigation cache reader. The input is either a whole cache file or, to
// get past the checksum, a patch for a mesh baked here: pairs of (offset, byte)
// XORed into it, after which the checksum is sealed again as a writer would.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/log/Log.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMesh.h"

namespace {

std::uint64_t fnv(const std::uint8_t* p, std::size_t n) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

// Header: magic, version (4 bytes each), key, payload size, checksum (8 each).
constexpr std::size_t kKeyAt = 8, kSumAt = 24, kPayloadAt = 32;

struct Base {
  std::vector<std::uint8_t> bytes;
  std::uint64_t key = 0;
};

const Base& base() {
  static const Base b = [] {
    bt::NavGeometry g;
    const glm::vec3 v[4] = {{0, 0, 0}, {12, 0, 0}, {12, 0, 12}, {0, 0, 12}};
    const std::uint32_t i[6] = {0, 2, 1, 0, 3, 2};
    g.addMesh(v, i);
    bt::NavMeshSettings s;
    Base out;
    out.key = bt::NavMesh::cacheKey(g, s);
    if (auto mesh = bt::NavMesh::bake(g, s)) out.bytes = mesh->serialize();
    return out;
  }();
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  bt::log::setSink([](bt::LogLevel, std::string_view) {});
  (void)base();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Base& b = base();
  if (size >= 4 && std::memcmp(data, b.bytes.data(), 4) == 0) {
    std::uint64_t key = 0;
    if (size >= kKeyAt + 8) std::memcpy(&key, data + kKeyAt, 8);
    (void)bt::NavMesh::load({data, size}, key, glm::vec3(1.0f));
    return 0;
  }
  std::vector<std::uint8_t> bytes = b.bytes;
  if (bytes.size() <= kPayloadAt) return 0;
  for (std::size_t i = 0; i + 4 < size; i += 5) {
    std::uint32_t at = 0;
    std::memcpy(&at, data + i, 4);
    bytes[kPayloadAt + at % (bytes.size() - kPayloadAt)] ^= data[i + 4];
  }
  const std::uint64_t sum = fnv(bytes.data() + kPayloadAt, bytes.size() - kPayloadAt);
  std::memcpy(bytes.data() + kSumAt, &sum, 8);
  (void)bt::NavMesh::load(bytes, b.key, glm::vec3(1.0f));
  return 0;
}
