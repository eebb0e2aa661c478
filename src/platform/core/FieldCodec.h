#pragma once
// Reading field values from scene data.
//
// Supported: bool, integers, float, double, std::string, Vec2/3/4, Quat (Euler
// degrees [x, y, z]), Color ([r, g, b(, a)] in 0..1 or "#rrggbb(aa)"),
// Ref<GameObject>, Ref<Transform>, Ref<component type> (an object id, or a
// component id), std::vector of any of these, records (structs with a static
// reflect), and any type with a static
//   FieldError fromScene(const nlohmann::json&, T&, FieldReadContext&)
// (prefab templates, assets, button bindings define their own).

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeInfo.h"

namespace bt {

class GameObject;
class Component;
class Transform;
class World;
class TypeRegistry;

// What field readers may ask of the loader.
class FieldReadContext {
 public:
  virtual ~FieldReadContext() = default;
  // Resolves an object (or component) id once every object of the file exists.
  // `assign` gets the object and the component the id named (null for an object id),
  // and returns an error message to reject the file.
  using Assign = std::function<FieldError(GameObject* object, Component* component)>;
  virtual FieldError deferReference(const std::string& id, Assign assign) = 0;
  virtual World& world() = 0;
  virtual const TypeRegistry& types() const = 0;
};

template <class T>
struct FieldCodec;

template <class T>
concept SceneReadable = requires(const nlohmann::json& j, T& t, FieldReadContext& c) {
  { T::fromScene(j, t, c) } -> std::same_as<FieldError>;
};

template <class T>
const TypeInfo& recordInfo();

namespace detail {
inline FieldError typeError(const char* expected, const nlohmann::json& v) {
  return std::string("expected ") + expected + ", got " + v.type_name() + " " + v.dump();
}
// A number that fits T; a larger one (1e39 for a float) is an error, not a
// conversion with undefined result.
template <class T>
FieldError readNumber(const nlohmann::json& v, T& out) {
  if (!v.is_number()) return typeError("a number", v);
  const double d = v.get<double>();
  if (!(d >= -double(std::numeric_limits<T>::max()) && d <= double(std::numeric_limits<T>::max()))) {
    return "number out of range: " + v.dump();
  }
  out = static_cast<T>(d);
  return std::nullopt;
}
template <int N>
FieldError readFloats(const nlohmann::json& v, float* out, int minCount, const char* what) {
  if (!v.is_array() || int(v.size()) < minCount || int(v.size()) > N) return typeError(what, v);
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return typeError(what, v);
    if (auto e = readNumber(v[i], out[i])) return e;
  }
  return std::nullopt;
}
FieldError readColorString(const std::string& s, Color& out);
Component* findComponentOfType(GameObject& object, const std::type_info& type,
                               bool (*isA)(Component*));
}  // namespace detail

template <>
struct FieldCodec<bool> {
  static FieldError read(const nlohmann::json& v, bool& out, FieldReadContext&) {
    if (!v.is_boolean()) return detail::typeError("a bool", v);
    out = v.get<bool>();
    return std::nullopt;
  }
};

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct FieldCodec<T> {
  static FieldError read(const nlohmann::json& v, T& out, FieldReadContext&) {
    if (!v.is_number_integer()) return detail::typeError("an integer", v);
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return "integer out of range: " + v.dump();
      out = static_cast<T>(u);
      return std::nullopt;
    }
    const auto i = v.get<std::int64_t>();
    if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (i > 0 && static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
      return "integer out of range: " + v.dump();
    }
    out = static_cast<T>(i);
    return std::nullopt;
  }
};

template <class T>
  requires std::is_floating_point_v<T>
struct FieldCodec<T> {
  static FieldError read(const nlohmann::json& v, T& out, FieldReadContext&) {
    return detail::readNumber(v, out);
  }
};

template <>
struct FieldCodec<std::string> {
  static FieldError read(const nlohmann::json& v, std::string& out, FieldReadContext&) {
    if (!v.is_string()) return detail::typeError("a text", v);
    out = v.get<std::string>();
    return std::nullopt;
  }
};

template <>
struct FieldCodec<Vec2> {
  static FieldError read(const nlohmann::json& v, Vec2& out, FieldReadContext&) {
    float f[2] = {0, 0};
    if (auto e = detail::readFloats<2>(v, f, 2, "[x, y]")) return e;
    out = {f[0], f[1]};
    return std::nullopt;
  }
};

template <>
struct FieldCodec<Vec3> {
  static FieldError read(const nlohmann::json& v, Vec3& out, FieldReadContext&) {
    float f[3] = {0, 0, 0};
    if (auto e = detail::readFloats<3>(v, f, 3, "[x, y, z]")) return e;
    out = {f[0], f[1], f[2]};
    return std::nullopt;
  }
};

template <>
struct FieldCodec<Vec4> {
  static FieldError read(const nlohmann::json& v, Vec4& out, FieldReadContext&) {
    float f[4] = {0, 0, 0, 0};
    if (auto e = detail::readFloats<4>(v, f, 4, "[x, y, z, w]")) return e;
    out = {f[0], f[1], f[2], f[3]};
    return std::nullopt;
  }
};

template <>
struct FieldCodec<Quat> {
  static FieldError read(const nlohmann::json& v, Quat& out, FieldReadContext&) {
    float f[3] = {0, 0, 0};
    if (auto e = detail::readFloats<3>(v, f, 3, "Euler degrees [x, y, z]")) return e;
    out = quatFromEulerDegrees({f[0], f[1], f[2]});
    return std::nullopt;
  }
};

template <>
struct FieldCodec<Color> {
  static FieldError read(const nlohmann::json& v, Color& out, FieldReadContext&) {
    if (v.is_string()) return detail::readColorString(v.get<std::string>(), out);
    float f[4] = {1, 1, 1, 1};
    if (auto e = detail::readFloats<4>(v, f, 3, "a colour [r, g, b(, a)] or \"#rrggbb\"")) return e;
    out = {f[0], f[1], f[2], f[3]};
    return std::nullopt;
  }
};

// References: "id" (null or absent leaves the reference empty).
template <>
struct FieldCodec<Ref<GameObject>> {
  static FieldError read(const nlohmann::json& v, Ref<GameObject>& out, FieldReadContext& ctx);
};
template <>
struct FieldCodec<Ref<Transform>> {
  static FieldError read(const nlohmann::json& v, Ref<Transform>& out, FieldReadContext& ctx);
};
template <class T>
  requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
  static FieldError read(const nlohmann::json& v, Ref<T>& out, FieldReadContext& ctx) {
    if (v.is_null()) {
      out.reset();
      return std::nullopt;
    }
    if (!v.is_string()) return detail::typeError("an object or component id", v);
    Ref<T>* target = &out;
    const std::string id = v.get<std::string>();
    return ctx.deferReference(id, [target, id](GameObject* object, Component* component) -> FieldError {
      T* found = nullptr;
      if (component) {
        found = dynamic_cast<T*>(component);
        if (!found) return "component '" + id + "' is not of the expected type";
      } else {
        found = static_cast<T*>(detail::findComponentOfType(
            *object, typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; }));
        if (!found) return "object '" + id + "' has no component of the expected type";
      }
      *target = found->template ref<T>();
      return std::nullopt;
    });
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static FieldError read(const nlohmann::json& v, std::vector<T>& out, FieldReadContext& ctx) {
    if (!v.is_array()) return detail::typeError("an array", v);
    out.clear();
    out.resize(v.size());  // final size first: deferred references point into it
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (auto e = FieldCodec<T>::read(v[i], out[i], ctx)) return "[" + std::to_string(i) + "]: " + *e;
    }
    return std::nullopt;
  }
};

template <class T>
  requires SceneReadable<T>
struct FieldCodec<T> {
  static FieldError read(const nlohmann::json& v, T& out, FieldReadContext& ctx) { return T::fromScene(v, out, ctx); }
};

// Plain records: an object whose keys are the record's reflected fields.
FieldError readRecord(const TypeInfo& info, void* record, const nlohmann::json& v, FieldReadContext& ctx);

template <class T>
  requires(Reflectable<T> && !std::is_base_of_v<Component, T> && !SceneReadable<T>)
struct FieldCodec<T> {
  static FieldError read(const nlohmann::json& v, T& out, FieldReadContext& ctx) {
    return readRecord(recordInfo<T>(), &out, v, ctx);
  }
};

}  // namespace bt
