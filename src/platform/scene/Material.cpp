/*
 * Reads materials from scene values and JSON files and hands them out as handles to shared data.
 * Material::fromScene finds the name, asks the MaterialLibrary service for the handle and, for the
 * object form, writes the given values into the shared data. The library builds each material on
 * the first request and returns the same handle afterwards. Changes to texture or colour raise the
 * version counter, which a reader can compare to notice them.
 */
#include "platform/scene/Material.h"

#include <fstream>

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/scene/MeshRenderer.h"

namespace bt {

namespace {
// The getters return references, so an absent material needs a string that outlives the call.
const std::string kEmpty;

// Applies "mainTexture" and "color" of a JSON object; other keys are refused.
FieldError applyValues(const nlohmann::json& v, MaterialData& data, FieldReadContext* ctx) {
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& key = it.key();
    // The callers have already settled the name, so a "name" key is accepted here but changes
    // nothing.
    if (key == "name") continue;
    if (key == "mainTexture") {
      if (!it->is_string() && !it->is_null()) return "material: 'mainTexture' must be a texture name";
      data.mainTexture = it->is_null() ? std::string() : it->get<std::string>();
    } else if (key == "color") {
      Color c;
      if (it->is_string()) {
        if (auto e = detail::readColorString(it->get<std::string>(), c)) return "material color: " + *e;
      } else {
        // Starting from ones leaves alpha at 1 when only three numbers are given: [1, 0, 0]
        // becomes {1, 0, 0, 1}.
        float f[4] = {1, 1, 1, 1};
        if (auto e = detail::readFloats<4>(*it, f, 3, "a colour [r, g, b(, a)]")) return "material color: " + *e;
        c = {f[0], f[1], f[2], f[3]};
      }
      data.color = c;
    } else {
      return "material: unknown key '" + key + "'";
    }
  }
  (void)ctx;
  ++data.version;
  return std::nullopt;
}
}  // namespace

FieldError Texture::fromScene(const nlohmann::json& v, Texture& out, FieldReadContext&) {
  if (v.is_null()) {
    out.name.clear();
    return std::nullopt;
  }
  if (!v.is_string()) return detail::typeError("a texture name", v);
  out.name = v.get<std::string>();
  return std::nullopt;
}

Material Material::create(std::string name) {
  auto d = std::make_shared<MaterialData>();
  d->name = std::move(name);
  return Material(std::move(d));
}

const std::string& Material::name() const { return data_ ? data_->name : kEmpty; }
const std::string& Material::mainTexture() const { return data_ ? data_->mainTexture : kEmpty; }

void Material::setMainTexture(std::string textureName) {
  if (!data_) return;
  data_->mainTexture = std::move(textureName);
  ++data_->version;
}

void Material::setColor(const Color& c) {
  if (!data_) return;
  data_->color = c;
  ++data_->version;
}

std::filesystem::path Material::mainTexturePath(const std::filesystem::path& assetDir) const {
  if (mainTexture().empty()) return {};
  std::filesystem::path p = assetDir / "textures" / mainTexture();
  // Any extension counts, so "skin1" becomes skin1.png while "skin1.jpg" is kept as it is.
  if (!p.has_extension()) p += ".png";
  return p;
}

FieldError Material::fromScene(const nlohmann::json& v, Material& out, FieldReadContext& ctx) {
  if (v.is_null()) {
    out = Material();
    return std::nullopt;
  }
  std::string name;
  if (v.is_string()) {
    name = v.get<std::string>();
  } else if (v.is_object() && v.contains("name") && v["name"].is_string()) {
    name = v["name"].get<std::string>();
  } else {
    return detail::typeError("a material name or {\"name\": ..., \"mainTexture\": ..., \"color\": ...}", v);
  }
  if (name.empty()) return "material: empty name";
  MaterialLibrary* lib = ctx.world().service<MaterialLibrary>();
  // With a library this is the shared handle, so values from the object form reach every user of
  // that name, not just this field. Both branches return a material with data, which the
  // dereference of data_ below relies on.
  Material m = lib ? lib->get(name) : Material::create(name);
  if (v.is_object()) {
    if (auto e = applyValues(v, *m.data_, &ctx)) return e;
  }
  out = std::move(m);
  return std::nullopt;
}

Material MaterialLibrary::get(const std::string& name) {
  // A material whose file was absent or bad is kept as well, so the file is looked at once per
  // name and its error logged once.
  if (auto it = byName_.find(name); it != byName_.end()) return it->second;
  Material m = Material::create(name);
  const std::filesystem::path file = assetDir_ / "materials" / (name + ".json");
  std::error_code ec;
  // The error_code overload doesn't throw; a failed lookup counts as no file.
  if (std::filesystem::exists(file, ec)) {
    std::ifstream in(file);
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // takes the error branch.
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    // A bad file leaves the material at its defaults; the game still draws.
    if (!j.is_object()) {
      log::error("material " + file.string() + ": not a JSON object");
    } else {
      // Values go into a scratch copy first, so a file refused halfway changes nothing. With
      // {"color": [1, 0, 0], "tint": 1} the colour is read, then "tint" is refused, and the
      // material keeps its default colour.
      MaterialData data = MaterialData{name, {}, {}, 0};
      if (auto e = applyValues(j, data, nullptr)) {
        log::error("material " + file.string() + ": " + *e);
      } else {
        // Each setter raises the version, so a material read from a file starts at 2 and one
        // without a file at 0.
        m.setMainTexture(data.mainTexture);
        m.setColor(data.color);
      }
    }
  }
  byName_.emplace(name, m);
  return m;
}

// ---------------------------------------------------------------- renderer

std::filesystem::path MeshRenderer::modelPath(const std::filesystem::path& assetDir) const {
  if (model.empty()) return {};
  std::filesystem::path p = assetDir / "models" / model;
  if (!p.has_extension()) p += ".glb";
  return p;
}

void MeshRenderer::reflect(Reflector<MeshRenderer>& r) {
  r.field("model", &MeshRenderer::model)
      .field("material", &MeshRenderer::material)
      .field("twoSided", &MeshRenderer::twoSided);
}

}  // namespace bt
