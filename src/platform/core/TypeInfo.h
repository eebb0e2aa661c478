/*
 * Describes types at run time, so that JSON can fill their fields and a name can pick a method to
 * call. Both lookups return null for an unknown name.
 */
#pragma once
// Reflected type data: fields read from scene files and operations callable by name.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace bt {

class Component;
class FieldReadContext;

// An error message, or none.
using FieldError = std::optional<std::string>;

struct FieldInfo {
  std::string name;
  // Casts `object` without a check, so it must point to the type this entry was made for.
  std::function<FieldError(void* object, const nlohmann::json& value, FieldReadContext& ctx)> read;
};

struct OperationInfo {
  std::string name;
  bool takesInt = false;
  // The int is ignored when takesInt is false.
  std::function<void(Component&, int)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  // Left empty for abstract types and those without a default constructor, so test it before
  // calling.
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::map<std::string, OperationInfo, std::less<>> operations;

  const FieldInfo* field(std::string_view n) const {
    for (const auto& f : fields) {
      if (f.name == n) return &f;
    }
    return nullptr;
  }
  const OperationInfo* operation(std::string_view n) const {
    auto it = operations.find(n);
    return it == operations.end() ? nullptr : &it->second;
  }
};

template <class T>
class Reflector;

template <class T>
concept Reflectable = requires(Reflector<T>& r) { T::reflect(r); };

}  // namespace bt
