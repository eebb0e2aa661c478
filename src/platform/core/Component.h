#pragma once
// The component base class: what the engine promises every game component.
//
// Lifecycle (see World.h for the frame order):
//   awake()        when the object is first instantiated active, or first switched on
//   onEnable()     each time the component becomes active and enabled
//   start()        once, before the component's first update, if enabled and active
//   update()       every frame while active and enabled (creation order)
//   lateUpdate()   every frame after all updates
//   onTriggerEnter/Exit(other)  after the frame's late updates, once per crossing
//   onDisable()    each time it stops being active and enabled
//   onDestroy()    when the object is removed (only if awake ran)
//
// Delayed calls by name (Invoke) need the operation to be registered for the
// component's type (TypeRegistry); an unknown name is a logged error.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace bt {

class GameObject;
class Transform;
class World;
class Collider;
struct TypeInfo;
namespace detail {
struct StagingAccess;
}

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;

  // A weak reference to this component as T (null when it isn't a T). The whole
  // template is here so that every caller instantiates it (GameObject is
  // incomplete in this header, hence ownerHandle()).
  template <class T>
  Ref<T> ref() {
    T* self = dynamic_cast<T*>(this);
    if (!self) return {};
    return Ref<T>(ownerHandle(), gameObject_, self);
  }

  // Registered type (null for types the registry doesn't know).
  const TypeInfo* typeInfo() const { return typeInfo_; }
  std::string typeName() const;

  // Calls the registered operation `op` after `seconds` of game time.
  void Invoke(std::string_view op, float seconds);
  // Calls a registered operation now (buttons use this). False when unknown.
  bool callOperation(std::string_view op);
  bool callOperation(std::string_view op, int argument);

  RoutineHandle StartCoroutine(Routine routine);
  void StopAllCoroutines();

 protected:
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  // The base versions tell the world this type has no per-frame step.
  virtual void update() { noUpdate_ = true; }
  virtual void lateUpdate() { noLateUpdate_ = true; }
  virtual void onTriggerEnter(Collider& other) {}
  virtual void onTriggerExit(Collider& other) {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

 private:
  std::weak_ptr<GameObject> ownerHandle() const;

  friend class World;
  friend class GameObject;
  friend struct detail::RoutineState;
  friend struct detail::StagingAccess;

  GameObject* gameObject_ = nullptr;
  const TypeInfo* typeInfo_ = nullptr;
  std::vector<std::shared_ptr<detail::RoutineState>> routines_;
  std::uint64_t serial_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool inEnabledState_ = false;  // onEnable ran without a matching onDisable
  bool noUpdate_ = false;
  bool noLateUpdate_ = false;
  bool inUpdateList_ = false;
  bool inLateList_ = false;
};

}  // namespace bt
