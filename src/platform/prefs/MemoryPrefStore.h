#pragma once
// A preference store that lives only as long as the object: for tests of other
// areas and for runs that must leave nothing behind.

#include "platform/prefs/PrefMap.h"
#include "platform/prefs/PrefStore.h"

namespace bt {

class MemoryPrefStore final : public PrefStore {
 public:
  using PrefStore::setInts;
  [[nodiscard]] int32_t getInt(std::string_view key, int32_t defaultValue = 0) override;
  void setInt(std::string_view key, int32_t value) override;
  void setInts(std::span<const PrefWrite> writes) override;
  void holdInt(std::string_view key, int32_t value) override { setInt(key, value); }
  [[nodiscard]] bool hasKey(std::string_view key) override;
  [[nodiscard]] std::string getText(std::string_view key, std::string_view defaultValue = {}) override;
  void setText(std::string_view key, std::string_view value) override;
  void deleteAll() override;

  [[nodiscard]] size_t size() const { return values_.size(); }

 private:
  prefs_detail::PrefMap values_;
  prefs_detail::TextMap texts_;
};

}  // namespace bt
