#pragma once
// A scene object: name, tag, switched on/off, a transform, components.
//
// Objects are created and owned by a World (World::createObject, scene files,
// templates). Keep Ref<GameObject> across frames, never raw pointers.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace bt {

class World;

namespace detail {
// Lets the scene loader set up objects before the world takes them over.
struct StagingAccess {
  static void setActiveSelf(GameObject& o, bool on);
  static void setSurvives(GameObject& o, bool on);
  static Component& attach(GameObject& o, std::unique_ptr<Component> c, const TypeInfo* info);
  static void setEnabled(Component& c, bool on);
};
}  // namespace detail

class GameObject : public std::enable_shared_from_this<GameObject> {
 public:
  GameObject(World& world, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Ref<GameObject> ref();

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  // Switched on/off by itself, and active once it and all its ancestors are on.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);

  // Removal was requested or done: the object reads as absent.
  bool destroyed() const { return destroyed_; }

  template <class T, class... Args>
  T& addComponent(Args&&... args);
  // First component of type T (or derived), or null.
  template <class T>
  T* getComponent() const;
  template <class T>
  Ref<T> getComponentRef() {
    T* c = getComponent<T>();
    return c ? c->template ref<T>() : Ref<T>();
  }
  // First T on this object or its descendants; inactive ones only when asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false);
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false);
  template <class T>
  T* getComponentInParent();
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* componentAt(std::size_t i) const { return i < components_.size() ? components_[i].get() : nullptr; }

  // Survives scene changes (only meaningful on a root object).
  bool survivesSceneChange() const { return survives_; }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend struct detail::StagingAccess;
  Component& attach(std::unique_ptr<Component> c);
  void onParentChanged();

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // true once registered and switched on
  bool registered_ = false;         // part of the live world (not a staging copy)
  bool destroyed_ = false;
  bool removalQueued_ = false;
  bool survives_ = false;
  std::uint64_t serial_ = 0;
};

template <class T, class... Args>
T& GameObject::addComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  return static_cast<T&>(attach(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* GameObject::getComponent() const {
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) {
  if (!includeInactive && !activeInHierarchy_ && registered_) return nullptr;
  if (T* t = getComponent<T>()) return t;
  for (Transform* child : transform_.children()) {
    if (T* t = child->gameObject().getComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_ && registered_) return out;
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  for (Transform* child : transform_.children()) {
    auto sub = child->gameObject().getComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

template <class T>
T* GameObject::getComponentInParent() {
  for (Transform* t = &transform_; t; t = t->parent()) {
    if (T* c = t->gameObject().getComponent<T>()) return c;
  }
  return nullptr;
}

}  // namespace bt
