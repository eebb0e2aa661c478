#pragma once
// Key -> value map shared by the store implementations; looks up by
// string_view without building a std::string for every read.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace bt::prefs_detail {

struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

using PrefMap = std::unordered_map<std::string, int32_t, KeyHash, std::equal_to<>>;
using TextMap = std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>>;

template <class Map, class Value>
inline void assign(Map& map, std::string_view key, Value&& value) {
  if (auto it = map.find(key); it != map.end()) {
    it->second = std::forward<Value>(value);
  } else {
    map.emplace(std::string(key), std::forward<Value>(value));
  }
}

}  // namespace bt::prefs_detail
