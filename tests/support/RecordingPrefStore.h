#pragma once
// A memory preference store that records what each commit would carry to the
// disk, with the persistent store's rule for held values (they join the next
// commit), so a test can see which keys land together.

#include <map>
#include <string>
#include <vector>

#include "platform/prefs/MemoryPrefStore.h"

namespace bt::test {

class RecordingPrefStore final : public PrefStore {
 public:
  using Commit = std::map<std::string, int32_t>;
  using PrefStore::setInts;

  int32_t getInt(std::string_view key, int32_t defaultValue = 0) override { return values_.getInt(key, defaultValue); }
  void setInt(std::string_view key, int32_t value) override { setInts({{key, value}}); }
  void setInts(std::span<const PrefWrite> writes) override {
    for (const PrefWrite& w : writes) {
      values_.setInt(w.key, w.value);
      held_[std::string(w.key)] = w.value;
    }
    commits.push_back(std::move(held_));
    held_.clear();
  }
  void holdInt(std::string_view key, int32_t value) override {
    values_.setInt(key, value);
    held_[std::string(key)] = value;
  }
  bool hasKey(std::string_view key) override { return values_.hasKey(key); }
  // Texts are kept but not recorded: the commits show how integers land together.
  std::string getText(std::string_view key, std::string_view defaultValue = {}) override {
    return values_.getText(key, defaultValue);
  }
  void setText(std::string_view key, std::string_view value) override { values_.setText(key, value); }
  void deleteAll() override {
    values_.deleteAll();
    held_.clear();
    commits.push_back({});
  }

  // What a kill right now would leave on the disk.
  Commit onDisk() const {
    Commit disk;
    for (const Commit& c : commits) {
      if (c.empty()) disk.clear();
      for (const auto& [k, v] : c) disk[k] = v;
    }
    return disk;
  }

  std::vector<Commit> commits;

 private:
  MemoryPrefStore values_;
  Commit held_;
};

}  // namespace bt::test
