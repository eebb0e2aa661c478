#pragma once
// Component types by name, their reflected fields and their callable operations.
//
//   struct StartCutScene { Ref<Transform> Target; float Time = 5; 
//     static void reflect(Reflector<StartCutScene>& r) { r.field("Target", &StartCutScene::Target)...; } };
//   class GameManager : public Component { ...
//     static void reflect(Reflector<GameManager>& r) {
//       r.field("ID", &GameManager::ID).op("HideCanvas", &GameManager::HideCanvas); } };
//   registry.add<GameManager>("GameManager");
//
// Field values come from scene files (see FieldCodec.h for the supported types).

#include "platform/core/FieldCodec.h"
#include "platform/core/TypeInfo.h"

namespace bt {

class TypeRegistry {
 public:
  template <class T>
  TypeInfo& add(std::string name);

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};


template <class T>
class Reflector {
 public:
  explicit Reflector(TypeInfo& info) : info_(info) {}

  // `B` may be a base of T (fields declared in a base class).
  template <class F, class B>
    requires std::is_base_of_v<B, T>
  Reflector& field(const char* name, F B::*member) {
    info_.fields.push_back(FieldInfo{name, [member](void* obj, const nlohmann::json& v, FieldReadContext& ctx) {
                                       return FieldCodec<F>::read(v, static_cast<T*>(obj)->*member, ctx);
                                     }});
    return *this;
  }
  Reflector& op(const char* name, void (T::*fn)()) {
    info_.operations[name] = OperationInfo{name, false, [fn](Component& c, int) { (static_cast<T&>(c).*fn)(); }};
    return *this;
  }
  Reflector& op(const char* name, void (T::*fn)(int)) {
    info_.operations[name] = OperationInfo{name, true, [fn](Component& c, int a) { (static_cast<T&>(c).*fn)(a); }};
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class T>
TypeInfo& TypeRegistry::add(std::string name) {
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = typeid(T);
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    info->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  }
  if constexpr (Reflectable<T>) {
    Reflector<T> r(*info);
    T::reflect(r);
  }
  TypeInfo& ref = *info;
  byType_[typeid(T)] = &ref;
  byName_[std::move(name)] = std::move(info);
  return ref;
}

// Fields of a plain record type (a struct with a static reflect), built once.
template <class T>
const TypeInfo& recordInfo() {
  static const TypeInfo info = [] {
    TypeInfo i;
    i.type = typeid(T);
    Reflector<T> r(i);
    T::reflect(r);
    return i;
  }();
  return info;
}

}  // namespace bt
