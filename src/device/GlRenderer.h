#pragma once
// The OpenGL renderer: draws a RenderFrame into the current GL context.
//
// Needs an OpenGL 3.3 core or OpenGL ES 3.0 context current on the calling thread for
// its whole life (DesktopWindow makes one); the shaders are the same text for both,
// only the version line differs. Everything runs on the main thread.
//
// Frame order: clear, sky gradient, opaque meshes (near to far), transparent meshes
// (far to near, no depth writes), particles, then the UI in submission order with an
// orthographic pixel projection. render() leaves the frame in the back buffer:
// call screenshot() after render() and before the window presents.

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/render/Renderer.h"
#include "platform/render/TextLayout.h"

namespace bt {

class DesktopWindow;

struct GlRendererSettings {
  // Output size in pixels, asked every frame (the viewport follows window resizes).
  std::function<glm::ivec2()> outputSize;
  bool openGlEs = false;  // the context is OpenGL ES 3.0 (shader version line)
  // The 3D scene is drawn at this fraction of the output size and scaled up; the UI
  // always gets full resolution. Below 1 trades sharpness for speed on slow rasterisers.
  float renderScale = 1.0f;  // clamped to 0.25..1
  // The scale follows the measured frame cost (see RenderScaleControl), starting
  // at renderScale; needs framePresented() each frame.
  bool adaptiveScale = false;
  float lowestAdaptiveScale = 0.5f;        // how far the adaptive scale may drop
  double frameBudgetSeconds = 1.0 / 60.0;  // what the adaptive scale aims for
  // Opaque draws of one mesh part with the same look go as one instanced draw
  // (a crowd of one kind of creature); off draws each one by one.
  bool instancing = true;
};

class GlRenderer final : public IRenderer {
 public:
  // nullptr (logged) when the shaders don't build in the current context.
  [[nodiscard]] static std::unique_ptr<GlRenderer> create(GlRendererSettings settings);
  // fixedScale: none lets the 3D render scale adapt between 0.5 and 1 (0.35 in a
  // page, where a phone's rasteriser is the limit).
  [[nodiscard]] static std::unique_ptr<GlRenderer> create(DesktopWindow& window,
                                                          std::optional<float> fixedScale = 1.0f);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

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
  [[nodiscard]] glm::ivec2 outputSize() const override;
  [[nodiscard]] bool screenshot(const std::string& path) override;
  [[nodiscard]] const RenderStats& stats() const override { return stats_; }
  void warmUp(const WarmUpRequest& request) override;
  void framePresented(double workSeconds) override;

  // The pixels of the back buffer, rows top to bottom (what screenshot() writes).
  [[nodiscard]] ImageData readPixels() const;
  // Waits until the GPU has finished the frame (benchmarks measure real cost with it).
  void finish() override;

  void setRenderScale(float scale);
  [[nodiscard]] float renderScale() const;

 private:
  struct Impl;
  explicit GlRenderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
};

}  // namespace bt
