#pragma once
// Key -> value map shared by the store implementations; looks up by
// string_view without building a std::string for every read.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace bt::prefs_detail {

struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

using PrefMap = std::unordered_map<std::string, int32_t, KeyHash, std::equal_to<>>;

inline void assign(PrefMap& map, std::string_view key, int32_t value) {
  if (auto it = map.find(key); it != map.end()) {
    it->second = value;
  } else {
    map.emplace(std::string(key), value);
  }
}

}  // namespace bt::prefs_detail
