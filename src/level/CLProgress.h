#pragma once
// Writes level progress when a level is won (or a win is replayed).

#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class CLProgress : public Component {
 public:
  // `key` becomes currentLevel + 1; "SavedLevel" is raised to it, never lowered.
  void UpdateLevel(const std::string& key, int currentLevel);

  static void reflect(Reflector<CLProgress>&) {}
};

}  // namespace bt
