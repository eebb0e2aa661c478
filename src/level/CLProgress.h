#pragma once
// Writes level progress when a level is won (or a win is replayed).

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class CLProgress : public Component {
 public:
  // `key` becomes currentLevel + 1; "SavedLevel" is raised to it, never lowered.
  // Both go to the store in one commit, together with anything the win held
  // back until now (its coins), so a kill leaves all of it old or all new.
  void UpdateLevel(const std::string& key, int currentLevel);

  static void reflect(Reflector<CLProgress>&) {}
};

// A balance or count plus an amount, held at the ends of the 32-bit range
// rather than wrapping round to the other sign.
[[nodiscard]] constexpr int32_t addSaturated(int32_t balance, int32_t amount) {
  const int64_t sum = int64_t(balance) + int64_t(amount);
  return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : int32_t(sum);
}

}  // namespace bt
