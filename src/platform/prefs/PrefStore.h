#pragma once
// The preference store the game sees: a flat set of named 32-bit integers.
//
// Keys are case-sensitive text. Every write is kept by the store itself (a
// persistent implementation makes it durable before setInt returns), so game
// code never flushes or saves. Main thread only; calls never fail from the
// caller's point of view: storage problems are logged by the implementation.

#include <cstdint>
#include <string_view>

namespace bt {

class PrefStore {
 public:
  virtual ~PrefStore() = default;

  // The stored value, or defaultValue when the key is absent.
  [[nodiscard]] virtual int32_t getInt(std::string_view key, int32_t defaultValue = 0) = 0;
  virtual void setInt(std::string_view key, int32_t value) = 0;
  [[nodiscard]] virtual bool hasKey(std::string_view key) = 0;
  // Afterwards every key reads as absent.
  virtual void deleteAll() = 0;

 protected:
  PrefStore() = default;
  PrefStore(const PrefStore&) = default;
  PrefStore& operator=(const PrefStore&) = default;
};

}  // namespace bt
