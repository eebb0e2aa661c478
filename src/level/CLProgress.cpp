#include "level/CLProgress.h"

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
  const int next = addSaturated(currentLevel, 1);
  if (key != keys::SavedLevel && prefs.getInt(keys::SavedLevel) < next) {
    prefs.setInts({{key, next}, {keys::SavedLevel, next}});
  } else {
    prefs.setInt(key, next);
  }
}

}  // namespace bt
