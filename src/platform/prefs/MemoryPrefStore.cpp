/*
 * Keeps preferences in a hash map that reads and writes use directly, so nothing waits to be
 * saved.
 */
#include "platform/prefs/MemoryPrefStore.h"

namespace bt {

int32_t MemoryPrefStore::getInt(std::string_view key, int32_t defaultValue) {
  auto it = values_.find(key);
  // A miss does not insert the default, so hasKey stays false after it.
  return it == values_.end() ? defaultValue : it->second;
}

void MemoryPrefStore::setInt(std::string_view key, int32_t value) { prefs_detail::assign(values_, key, value); }

void MemoryPrefStore::setInts(std::span<const PrefWrite> writes) {
  for (const PrefWrite& w : writes) prefs_detail::assign(values_, w.key, w.value);
}

bool MemoryPrefStore::hasKey(std::string_view key) { return values_.contains(key); }

void MemoryPrefStore::deleteAll() { values_.clear(); }

}  // namespace bt
