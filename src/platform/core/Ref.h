#pragma once
// Weak references to scene objects, transforms and components.
//
// A Ref reads as absent (null) once its object has been removed, whether the
// removal was immediate or at the end of a frame; it never dangles. Scene-set
// references and anything kept across frames use Ref, not raw pointers.

#include <memory>

namespace bt {

class GameObject;

namespace detail {
bool objectAlive(const GameObject* object);
}

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // Made by GameObject::ref() / Component::ref(); `owner` is the object that owns `ptr`.
  Ref(std::weak_ptr<GameObject> owner, GameObject* raw, T* ptr)
      : owner_(std::move(owner)), raw_(raw), ptr_(ptr) {}

  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : owner_(other.owner_), raw_(other.raw_), ptr_(other.ptr_) {}

  T* get() const {
    if (!ptr_ || owner_.expired() || !detail::objectAlive(raw_)) return nullptr;
    return ptr_;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  // Same target (also when both are absent).
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

  void reset() { *this = Ref(); }

 private:
  template <class U>
  friend class Ref;
  std::weak_ptr<GameObject> owner_;
  GameObject* raw_ = nullptr;
  T* ptr_ = nullptr;
};

}  // namespace bt
