#pragma once
// A renderer with no output, for headless runs and tests.
//
// It keeps the resources it was given (so handles behave as on the desktop), counts
// what each frame would draw and keeps a copy of the last frame for tests to inspect.
// Text is measured with the real fonts when they can be read, so UI layout matches.

#include <optional>

#include "platform/render/Renderer.h"
#include "platform/render/TextLayout.h"

namespace bt {

struct NullRendererSettings {
  glm::ivec2 outputSize{1280, 720};
};

class NullRenderer final : public IRenderer {
 public:
  explicit NullRenderer(const NullRendererSettings& settings = {});

  [[nodiscard]] MeshHandle createMesh(const MeshData& mesh) override;
  void destroyMesh(MeshHandle mesh) override;
  [[nodiscard]] TextureHandle createTexture(const ImageData& image,
                                            const TextureSettings& settings = {}) override;
  void destroyTexture(TextureHandle texture) override;
  [[nodiscard]] glm::ivec2 textureSize(TextureHandle texture) const override;
  [[nodiscard]] FontHandle loadFont(const std::string& regularPath,
                                    const std::string& boldPath = {}) override;
  [[nodiscard]] glm::vec2 measureText(std::string_view utf8, const TextStyle& style) override;
  void render(const RenderFrame& frame) override;
  [[nodiscard]] glm::ivec2 outputSize() const override { return size_; }
  // Writes nothing and returns false: there are no pixels.
  [[nodiscard]] bool screenshot(const std::string& path) override;
  [[nodiscard]] const RenderStats& stats() const override { return stats_; }

  void setOutputSize(glm::ivec2 size) { size_ = size; }
  [[nodiscard]] std::size_t liveMeshes() const { return meshes_.size(); }
  [[nodiscard]] std::size_t liveTextures() const { return textures_.size(); }
  [[nodiscard]] const RenderFrame* lastFrame() const { return last_ ? &*last_ : nullptr; }

 private:
  struct MeshInfo {
    std::uint32_t triangles = 0;
  };
  glm::ivec2 size_;
  HandlePool<MeshTag, MeshInfo> meshes_;
  HandlePool<TextureTag, glm::ivec2> textures_;
  FontLibrary fonts_;
  RenderStats stats_;
  std::optional<RenderFrame> last_;
};

// Checks shared by every renderer: returns a reason when the data can't be used.
[[nodiscard]] std::optional<std::string> validateMesh(const MeshData& mesh);
[[nodiscard]] std::optional<std::string> validateImage(const ImageData& image);

}  // namespace bt
