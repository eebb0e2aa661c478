#pragma once
// Materials: a main texture and a tint, shared by everything that names them.
//
// A Material is a handle to shared data: copies of it (the shop's material
// list, the model's renderer) are the same material, so setting the main
// texture through one of them changes what every user draws. That is how a
// skin swap reaches the model on the stand.
//
// In scene data a material is named: "duck" is the world's material "duck"
// from the MaterialLibrary service (read from assets/materials/duck.json,
// {"mainTexture": "skin0", "color": [1, 1, 1]}, when that file exists). The
// object form {"name": "duck", "mainTexture": "skin1", "color": [...]} also
// sets those values. Without a library each field gets a material of its own.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

namespace bt {

// A texture by asset name ("skin1" is assets/textures/skin1.png), as scene data
// names one: a string, or null for none.
struct Texture {
  std::string name;
  explicit operator bool() const { return !name.empty(); }
  friend bool operator==(const Texture&, const Texture&) = default;
  static FieldError fromScene(const nlohmann::json& v, Texture& out, FieldReadContext& ctx);
};

struct MaterialData {
  std::string name;
  std::string mainTexture;  // assets/textures/<name>.png; empty: the model's own texture
  Color color;              // tint
  unsigned version = 0;     // bumped on every change, so a renderer bridge can cache
};

class Material {
 public:
  Material() = default;
  explicit Material(std::shared_ptr<MaterialData> data) : data_(std::move(data)) {}
  // A fresh material of its own.
  static Material create(std::string name);

  explicit operator bool() const { return data_ != nullptr; }
  friend bool operator==(const Material& a, const Material& b) { return a.data_ == b.data_; }

  // Empty values for an absent material.
  [[nodiscard]] const std::string& name() const;
  [[nodiscard]] const std::string& mainTexture() const;
  [[nodiscard]] Color color() const { return data_ ? data_->color : Color{}; }
  [[nodiscard]] unsigned version() const { return data_ ? data_->version : 0; }
  // Ignored on an absent material.
  void setMainTexture(std::string textureName);
  void setMainTexture(const Texture& texture) { setMainTexture(texture.name); }
  void setColor(const Color& c);

  // assets/textures/<mainTexture> with ".png" added when there is no extension.
  [[nodiscard]] std::filesystem::path mainTexturePath(const std::filesystem::path& assetDir) const;

  static FieldError fromScene(const nlohmann::json& v, Material& out, FieldReadContext& ctx);

 private:
  std::shared_ptr<MaterialData> data_;
};

// The world's named materials (set as a service). Main thread only.
class MaterialLibrary {
 public:
  explicit MaterialLibrary(std::filesystem::path assetDir) : assetDir_(std::move(assetDir)) {}
  // The material of this name, made (and read from its file, if any) on first use.
  Material get(const std::string& name);
  [[nodiscard]] bool contains(const std::string& name) const { return byName_.contains(name); }

 private:
  std::filesystem::path assetDir_;
  std::map<std::string, Material, std::less<>> byName_;
};

}  // namespace bt
