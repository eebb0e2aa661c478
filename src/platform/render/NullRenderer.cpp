/*
 * Checks mesh and image data, keeps only triangle counts and pixel sizes in handle pools, and
 * turns each frame into statistics instead of pixels. Draws are looked up in those pools, so a
 * mesh must still be alive when the frame is rendered or its draw counts as skipped. Font loading
 * and text measuring go straight to the font library.
 */
#include "platform/render/NullRenderer.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace bt {

std::optional<std::string> validateMesh(const MeshData& mesh) {
  if (mesh.vertices.empty()) return "no vertices";
  // Zero is a multiple of 3, so an empty index list needs its own test.
  if (mesh.indices.empty() || mesh.indices.size() % 3 != 0) return "index count is not a multiple of 3";
  for (std::uint32_t i : mesh.indices) {
    if (i >= mesh.vertices.size()) return "index " + std::to_string(i) + " out of range";
  }
  return std::nullopt;
}

std::optional<std::string> validateImage(const ImageData& image) {
  if (image.width <= 0 || image.height <= 0) return "empty image";
  // Widening before multiplying keeps the product out of int range trouble: 32768 x 32768 x 4 is
  // 2^32.
  if (image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return "pixel data doesn't match " + std::to_string(image.width) + "x" +
           std::to_string(image.height);
  }
  return std::nullopt;
}

NullRenderer::NullRenderer(const NullRendererSettings& settings) : size_(settings.outputSize) {}

MeshHandle NullRenderer::createMesh(const MeshData& mesh) {
  if (auto why = validateMesh(mesh)) {
    log::error("renderer: mesh '" + mesh.name + "' refused: " + *why);
    return {};
  }
  return meshes_.add({static_cast<std::uint32_t>(mesh.indices.size() / 3)});
}

void NullRenderer::destroyMesh(MeshHandle mesh) { meshes_.remove(mesh); }

TextureHandle NullRenderer::createTexture(const ImageData& image, const TextureSettings&) {
  if (auto why = validateImage(image)) {
    log::error("renderer: texture refused: " + *why);
    return {};
  }
  return textures_.add({image.width, image.height});
}

void NullRenderer::destroyTexture(TextureHandle texture) { textures_.remove(texture); }

glm::ivec2 NullRenderer::textureSize(TextureHandle texture) const {
  const auto* s = textures_.get(texture);
  return s ? *s : glm::ivec2(0);
}

FontHandle NullRenderer::loadFont(const std::string& regularPath, const std::string& boldPath) {
  return fonts_.load(regularPath, boldPath);
}

glm::vec2 NullRenderer::measureText(std::string_view utf8, const TextStyle& style) {
  return fonts_.measure(utf8, style);
}

void NullRenderer::render(const RenderFrame& frame) {
  // The frame total is the one figure that survives the reset below; the rest start from zero each
  // frame.
  const std::uint64_t frames = stats_.frames + 1;
  stats_ = {};
  stats_.frames = frames;
  if (frame.camera) {
    auto count = [&](MeshHandle h, std::uint32_t indices) {
      if (const MeshInfo* m = meshes_.get(h)) {
        ++stats_.meshDraws;
        ++stats_.drawCalls;
        // An index count of 0 means the whole mesh. Otherwise the mesh's size caps it: with 12
        // triangles, 30 indices count as 10 and 60 as 12.
        stats_.triangles += indices > 0 ? std::min<std::uint32_t>(indices / 3, m->triangles) : m->triangles;
      } else {
        ++stats_.skippedDraws;
      }
    };
    for (const auto& d : frame.opaque) {
      // A fully faded draw is left out before its handle is looked up, so it isn't counted as
      // skipped either.
      if (d.cover > 0.0f) count(d.mesh, d.indexCount);
    }
    for (const auto& d : frame.transparent) count(d.mesh, 0);
    for (const auto& b : frame.particles) {
      stats_.particles += static_cast<std::uint32_t>(b.particles.size());
    }
  }
  // UI is counted even without a camera; clip commands add to neither total.
  for (const auto& c : frame.ui) {
    if (std::holds_alternative<UiImage>(c)) ++stats_.uiImages;
    if (std::holds_alternative<UiText>(c)) ++stats_.uiTexts;
  }
  last_ = frame;
}

bool NullRenderer::screenshot(const std::string& path) {
  log::warning("renderer: no pixels to write to " + path + " in a headless run");
  return false;
}

}  // namespace bt
