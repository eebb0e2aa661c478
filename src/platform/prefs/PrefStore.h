#pragma once
// The preference store the game sees: a flat set of named 32-bit integers,
// and beside them a set of named texts (names the player typed). The two sets
// are apart: an integer key and a text key of the same name are two values.
//
// Keys are case-sensitive text. Every write is kept by the store itself (a
// persistent implementation makes it durable before the call returns), so game
// code never flushes or saves. Main thread only; calls never fail from the
// caller's point of view: storage problems are logged by the implementation,
// and a write that could not be saved is kept and saved with the next write
// and when the store closes.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace bt {

struct PrefWrite {
  std::string_view key;
  int32_t value = 0;
};

// What a store could not save; shown to the player once.
struct PrefSaveState {
  bool persistent = true;  // false: the store is not open, nothing reaches the disk now
  bool retrying = true;    // the next write (and the closing one) tries to save what waits
  int failedSaves = 0;     // commits that failed so far
  int unsavedKeys = 0;     // keys waiting for the next successful commit
};

class PrefStore {
 public:
  virtual ~PrefStore() = default;

  // The stored value, or defaultValue when the key is absent.
  [[nodiscard]] virtual int32_t getInt(std::string_view key, int32_t defaultValue = 0) = 0;
  virtual void setInt(std::string_view key, int32_t value) = 0;
  // Several keys in one commit: after a kill or a power cut either all of them
  // are there or none is. Later entries for the same key win.
  virtual void setInts(std::span<const PrefWrite> writes) = 0;
  void setInts(std::initializer_list<PrefWrite> writes) { setInts(std::span(writes.begin(), writes.size())); }
  // Reads see the value at once, but it reaches the disk only together with the
  // next write (so it can join an outcome that is written a moment later). A
  // held value that no later write carries is not saved when the store closes.
  virtual void holdInt(std::string_view key, int32_t value) = 0;
  [[nodiscard]] virtual bool hasKey(std::string_view key) = 0;
  // The stored text (any bytes, as written), or defaultValue when the key holds none.
  [[nodiscard]] virtual std::string getText(std::string_view key, std::string_view defaultValue = {}) = 0;
  // Kept like setInt: durable before it returns.
  virtual void setText(std::string_view key, std::string_view value) = 0;
  // Afterwards every key, integer or text, reads as absent.
  virtual void deleteAll() = 0;
  // Every key (texts too) deleted and these written, in one commit: a kill leaves the old keys or only these.
  virtual void replaceAll(std::span<const PrefWrite> writes) {
    deleteAll();
    setInts(writes);
  }
  void replaceAll(std::initializer_list<PrefWrite> writes) { replaceAll(std::span(writes.begin(), writes.size())); }
  // Tries again to save what an earlier write could not; stores that close call it themselves.
  virtual void flush() {}
  [[nodiscard]] virtual PrefSaveState saveState() const { return {}; }

 protected:
  PrefStore() = default;
  PrefStore(const PrefStore&) = default;
  PrefStore& operator=(const PrefStore&) = default;
};

}  // namespace bt
