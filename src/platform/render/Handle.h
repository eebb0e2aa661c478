#pragma once
// Generation-checked handles for renderer resources, and the pool that hands them out.
//
// A handle outlives its resource safely: after destroy() the slot's generation moves on,
// so the old handle reads as absent instead of pointing at whatever reuses the slot.

#include <cstdint>
#include <optional>
#include <vector>

namespace bt {

template <typename Tag>
struct Handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 = no resource

  [[nodiscard]] bool valid() const { return generation != 0; }
  explicit operator bool() const { return valid(); }
  friend bool operator==(const Handle&, const Handle&) = default;
};

struct MeshTag {};
struct TextureTag {};
struct FontTag {};
using MeshHandle = Handle<MeshTag>;
using TextureHandle = Handle<TextureTag>;
using FontHandle = Handle<FontTag>;  // an invalid handle means the default font

template <typename Tag, typename T>
class HandlePool {
 public:
  using H = Handle<Tag>;

  [[nodiscard]] H add(T value) {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    s.value = std::move(value);
    ++live_;
    return {index, s.generation};
  }

  [[nodiscard]] T* get(H h) {
    if (!h.valid() || h.index >= slots_.size()) return nullptr;
    Slot& s = slots_[h.index];
    return s.generation == h.generation && s.value ? &*s.value : nullptr;
  }
  [[nodiscard]] const T* get(H h) const { return const_cast<HandlePool*>(this)->get(h); }

  // Returns the removed value so the owner can release what it holds.
  std::optional<T> remove(H h) {
    if (!get(h)) return std::nullopt;
    Slot& s = slots_[h.index];
    std::optional<T> out = std::move(s.value);
    s.value.reset();
    free_.push_back(h.index);
    --live_;
    return out;
  }

  template <typename F>
  void forEach(F&& f) {
    for (auto& s : slots_) {
      if (s.value) f(*s.value);
    }
  }

  [[nodiscard]] std::size_t size() const { return live_; }

 private:
  struct Slot {
    std::uint32_t generation = 0;
    std::optional<T> value;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t live_ = 0;
};

}  // namespace bt
