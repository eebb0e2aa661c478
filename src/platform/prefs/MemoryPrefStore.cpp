#include "platform/prefs/MemoryPrefStore.h"

namespace bt {

int32_t MemoryPrefStore::getInt(std::string_view key, int32_t defaultValue) {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void MemoryPrefStore::setInt(std::string_view key, int32_t value) { prefs_detail::assign(values_, key, value); }

bool MemoryPrefStore::hasKey(std::string_view key) { return values_.contains(key); }

void MemoryPrefStore::deleteAll() { values_.clear(); }

}  // namespace bt
