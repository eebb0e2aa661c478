#include "level/CLProgress.h"

#include <limits>

#include "level/PrefKeys.h"
#include "platform/prefs/MemoryPrefStore.h"

namespace bt {

PrefStore& prefsOf(World& world) {
  if (auto* p = world.service<PrefStore>()) return *p;
  // Headless tools and tests without a store still get consistent reads and writes.
  static MemoryPrefStore fallback;
  return fallback;
}

void CLProgress::UpdateLevel(const std::string& key, int currentLevel) {
  PrefStore& prefs = prefsOf(world());
  // Saturate rather than overflow on a corrupted stored level.
  const int next = currentLevel == std::numeric_limits<int>::max() ? currentLevel : currentLevel + 1;
  prefs.setInt(key, next);
  const int written = prefs.getInt(key);
  if (prefs.getInt(keys::SavedLevel) < written) prefs.setInt(keys::SavedLevel, written);
}

}  // namespace bt
