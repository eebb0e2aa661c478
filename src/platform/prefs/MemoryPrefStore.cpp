/*
 * Answers reads and writes straight from two in-memory maps, one for integers and one for texts,
 * so nothing outlives the object.
 */
#include "platform/prefs/MemoryPrefStore.h"

namespace bt {

int32_t MemoryPrefStore::getInt(std::string_view key, int32_t defaultValue) {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void MemoryPrefStore::setInt(std::string_view key, int32_t value) { prefs_detail::assign(values_, key, value); }

void MemoryPrefStore::setInts(std::span<const PrefWrite> writes) {
  // Applied in order, so a repeated key keeps its last value: a=1 then a=2 leaves 2.
  for (const PrefWrite& w : writes) prefs_detail::assign(values_, w.key, w.value);
}

// Looks at integers only: a key that holds just a text counts as absent.
bool MemoryPrefStore::hasKey(std::string_view key) { return values_.contains(key); }

std::string MemoryPrefStore::getText(std::string_view key, std::string_view defaultValue) {
  auto it = texts_.find(key);
  return it == texts_.end() ? std::string(defaultValue) : it->second;
}

void MemoryPrefStore::setText(std::string_view key, std::string_view value) {
  prefs_detail::assign(texts_, key, std::string(value));
}

void MemoryPrefStore::deleteAll() {
  values_.clear();
  texts_.clear();
}

}  // namespace bt
