#pragma once
// What the game asks of a renderer, and the per-frame description it hands over.
//
// The game never talks to GL. Each frame it fills a RenderFrame (camera, lights, fog,
// sky, mesh draws, particles, UI commands) and calls render(). Resources are created
// up front from plain data (MeshData, ImageData) and referred to by handles; a
// destroyed or stale handle in a draw is skipped, never a crash.
//
// Threading: main thread only. The renderer keeps no pointer into the frame after
// render() returns, so the caller may reuse the RenderFrame (clear() keeps capacity).
//
// Conventions: world space is Y up, right-handed, metres. UI is in output pixels with
// the origin at the top left, drawn after the 3D scene in submission order.

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Handle.h"
#include "platform/render/MeshData.h"

namespace bt {

// ---- resources -------------------------------------------------------------------

enum class TextureFilter { Nearest, Linear };
enum class TextureWrap { Repeat, Clamp, Mirror };

struct TextureSettings {
  TextureFilter filter = TextureFilter::Linear;
  TextureWrap wrap = TextureWrap::Repeat;
  bool mipmaps = true;
};

// ---- 3D frame ----------------------------------------------------------------------

struct CameraView {
  glm::mat4 view{1.0f};          // world -> camera
  float verticalFovDegrees = 60.0f;
  float nearPlane = 0.1f;
  float farPlane = 500.0f;
  glm::vec3 position{0.0f};      // world position (fog distance, sorting)

  // The projection every pass and every screen-space query uses, so what is
  // drawn and what is hit-tested or traced agree.
  [[nodiscard]] glm::mat4 projection(float aspect) const {
    return glm::perspective(glm::radians(verticalFovDegrees), aspect > 0.0f ? aspect : 1.0f, nearPlane, farPlane);
  }
  [[nodiscard]] glm::mat4 viewProjection(float aspect) const { return projection(aspect) * view; }
  // A mirrored view (our scenes' left-handed convention on GL's right-handed
  // clip space) turns front faces clockwise on screen.
  [[nodiscard]] bool mirrored() const { return glm::determinant(glm::mat3(view)) < 0.0f; }
};

struct SunLight {
  glm::vec3 direction{-0.4f, -1.0f, -0.3f};  // the way the light travels (need not be unit)
  glm::vec3 color{1.0f, 0.96f, 0.88f};
  float intensity = 1.0f;
};

enum class FogMode { None, Linear, Exponential, ExponentialSquared };

struct FogSettings {
  FogMode mode = FogMode::None;
  glm::vec3 color{0.7f, 0.8f, 0.9f};
  float start = 20.0f;    // Linear: metres from the camera where fog begins
  float end = 150.0f;     // Linear: where it is total
  float density = 0.01f;  // Exponential modes
};

struct SkySettings {
  bool enabled = true;    // false: only the clear colour behind the scene
  glm::vec3 topColor{0.25f, 0.5f, 0.9f};
  glm::vec3 horizonColor{0.75f, 0.85f, 0.95f};
  float exponent = 0.6f;  // shapes the gradient: < 1 keeps the horizon colour low and thin
  // Discs and stars drawn into the gradient (unit vectors towards them; a disc
  // under the horizon is not seen). stars 0..1 is how much of the night shows.
  glm::vec3 toSun{0.0f, -1.0f, 0.0f};
  glm::vec3 toMoon{0.0f, -1.0f, 0.0f};
  glm::vec3 sunDiscColor{1.0f, 0.95f, 0.8f};
  float stars = 0.0f;
};

// Rain falls as thin streaks in a box round the camera (one cheap draw), and wet
// ground catches a glint of the light. Both 0: a dry, clear frame.
struct WeatherSettings {
  float rain = 0.0f;       // 0..1: how many streaks and how strongly drawn
  float wetness = 0.0f;    // 0..1: ground darkened and shining
  float seconds = 0.0f;    // time the streaks fall by (wraps freely)
  // A roof (the cave): no streak falls inside the box this maps to the -1..1
  // cube, whether the camera is under it or looking in. None: rain everywhere.
  std::optional<glm::mat4> roof;
};

// Colour = vertex colour x texture (white when none) x tint, lit by sun and ambient.
// Textured opaque draws cut out texels with alpha below 0.5 (leaves, fences).
// Draws whose bounds are wholly outside the view are culled (RenderStats::culledDraws).
struct MeshDraw {
  MeshHandle mesh{};
  glm::mat4 world{1.0f};
  TextureHandle texture{};  // none: untextured
  glm::vec4 tint{1.0f};
  bool twoSided = false;  // draw back faces too (counter-clockwise is the front)
  // Below 1 only this share of the pixels is drawn, in a fixed screen-door
  // pattern (foliage out of the view's way): still opaque, so no sorting.
  float cover = 1.0f;
  // Part of the mesh: indexCount indices from firstIndex (one copy in a merge);
  // 0 draws it all. Culling and sorting still go by the whole mesh.
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

// Blended over the opaque scene without writing depth, sorted far to near by the
// distance from the camera to the mesh's bounds centre. Final alpha is
// vertex alpha x texture alpha x tint.a x alpha.
struct TransparentDraw {
  MeshHandle mesh{};
  glm::mat4 world{1.0f};
  TextureHandle texture{};
  glm::vec4 tint{1.0f};
  float alpha = 1.0f;
  bool twoSided = false;
};

enum class ParticleBlend { Alpha, Additive };

struct Particle {
  glm::vec3 position{0.0f};
  float size = 0.2f;       // quad edge length in metres
  glm::vec4 color{1.0f};   // alpha fades it
  float rotation = 0.0f;   // radians around the view axis
};

// Camera-facing quads. Without a texture each quad is a soft round disc.
// Alpha batches are sorted far to near within the batch; additive needs no order.
struct ParticleBatch {
  ParticleBlend blend = ParticleBlend::Alpha;
  TextureHandle texture{};
  std::vector<Particle> particles;
};

// ---- UI ----------------------------------------------------------------------------

struct UiRect {
  float x = 0.0f;  // left, pixels from the output's left edge
  float y = 0.0f;  // top, pixels from the output's top edge
  float width = 0.0f;
  float height = 0.0f;
};

// Horizontal fills from the left, Vertical from the bottom, Radial clockwise from
// 12 o'clock; fillInvert starts from the opposite side (or runs anticlockwise).
enum class FillMethod { None, Horizontal, Vertical, Radial };

struct UiImage {
  UiRect rect{};
  glm::vec4 color{1.0f};
  TextureHandle texture{};             // none: a plain coloured rectangle
  UiRect uv{0.0f, 0.0f, 1.0f, 1.0f}; // part of the texture, in 0..1 (v down)
  // The uv rect turned about its middle, radians, clockwise as the texture lies on
  // screen (not with 9-slicing): a screen-aligned window onto a turned picture.
  float uvTurn = 0.0f;
  FillMethod fill = FillMethod::None;
  float fillAmount = 1.0f;           // 0..1
  bool fillInvert = false;
  // 9-slice: border widths in texture pixels (left, top, right, bottom). When any is
  // non-zero the corners keep their size and the edges and middle stretch.
  glm::vec4 sliceBorder{0.0f};
  float sliceScale = 1.0f;           // screen pixels per texture pixel in the borders
};

// The texture's uv at an image's top left, top right, bottom right and bottom left
// corners: the uv rect turned by `turn` radians about its middle.
inline std::array<glm::vec2, 4> uvCorners(const UiRect& uv, float turn) {
  const glm::vec2 size{uv.width, uv.height};
  const glm::vec2 mid = glm::vec2(uv.x, uv.y) + size * 0.5f;
  const float c = std::cos(turn), s = std::sin(turn);
  auto at = [&](glm::vec2 corner) {
    const glm::vec2 d = (corner - glm::vec2(0.5f)) * size;
    return mid + glm::vec2{d.x * c - d.y * s, d.x * s + d.y * c};
  };
  return {at({0, 0}), at({1, 0}), at({1, 1}), at({0, 1})};
}

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

struct TextStyle {
  FontHandle font{};          // none: the default font
  float pixelSize = 24.0f;  // rounded to whole pixels
  bool bold = false;
  float wrapWidth = 0.0f;   // > 0: break lines at spaces to stay inside this width
};

struct UiText {
  UiRect rect{};
  std::string text;  // UTF-8; '\n' breaks a line
  float pixelSize = 24.0f;
  glm::vec4 color{1.0f};
  TextAlignH alignH = TextAlignH::Left;
  TextAlignV alignV = TextAlignV::Top;
  bool wrap = true;  // break at the rect's width
  bool bold = false;
  FontHandle font{};
  glm::vec4 outline{0.0f};  // alpha 0: none
};

// Restricts the following UI commands to a rectangle (nullopt: the whole output).
struct UiClip {
  std::optional<UiRect> rect;
};

using UiCommand = std::variant<UiImage, UiText, UiClip>;

// ---- the frame ---------------------------------------------------------------------

struct RenderFrame {
  glm::vec4 clearColor{0.1f, 0.1f, 0.12f, 1.0f};
  std::optional<CameraView> camera;  // none: clear and UI only
  SunLight sun;
  glm::vec3 ambient{0.35f, 0.38f, 0.45f};
  FogSettings fog;
  SkySettings sky;
  WeatherSettings weather;
  // 0 by day .. 1 in full night: how far meshes with an emissive colour shine.
  float night = 0.0f;
  std::vector<MeshDraw> opaque;
  std::vector<TransparentDraw> transparent;
  std::vector<ParticleBatch> particles;
  std::vector<UiCommand> ui;

  // Empties the lists but keeps their storage, for reuse next frame.
  void clear() {
    opaque.clear();
    transparent.clear();
    particles.clear();
    ui.clear();
  }
};

struct RenderStats {
  std::uint64_t frames = 0;         // frames rendered since creation
  std::uint32_t meshDraws = 0;      // last frame: opaque + transparent draws drawn
  std::uint32_t drawCalls = 0;      // last frame: the GPU draws they took (a batch of alike ones is one)
  std::uint32_t triangles = 0;      // last frame: 3D triangles submitted
  std::uint32_t particles = 0;      // last frame
  std::uint32_t uiImages = 0;       // last frame
  std::uint32_t uiTexts = 0;        // last frame
  std::uint32_t skippedDraws = 0;   // last frame: draws with a missing mesh
  std::uint32_t culledDraws = 0;    // last frame: draws outside the view (not drawn)
};

// What warmUp() prepares besides the draw states: text sizes to bake now.
struct WarmUpRequest {
  std::vector<float> textPixelSizes;  // of the default font, regular and bold
  bool rain = false;  // the scene starts in the rain: its streaks' program is built now too
};

// ---- the interface -----------------------------------------------------------------

class IRenderer {
 public:
  virtual ~IRenderer() = default;

  // An empty mesh or one with out-of-range indices is refused (logged, invalid handle).
  [[nodiscard]] virtual MeshHandle createMesh(const MeshData& mesh) = 0;
  virtual void destroyMesh(MeshHandle mesh) = 0;

  // rgba must hold width * height * 4 bytes; otherwise refused (logged, invalid handle).
  [[nodiscard]] virtual TextureHandle createTexture(const ImageData& image,
                                                    const TextureSettings& settings = {}) = 0;
  virtual void destroyTexture(TextureHandle texture) = 0;
  // Pixel size of a texture, (0, 0) for an invalid handle.
  [[nodiscard]] virtual glm::ivec2 textureSize(TextureHandle texture) const = 0;

  // A TrueType font, with an optional bold face (bold text uses the regular face when
  // none is given). Invalid handle when the regular file can't be read.
  [[nodiscard]] virtual FontHandle loadFont(const std::string& regularPath,
                                            const std::string& boldPath = {}) = 0;

  // Size of the text as render() would lay it out; the height is lines x line height.
  [[nodiscard]] virtual glm::vec2 measureText(std::string_view utf8, const TextStyle& style) = 0;

  // Draws the frame into the output. It appears once the device presents it.
  virtual void render(const RenderFrame& frame) = 0;

  // Output size in pixels (the UI coordinate space).
  [[nodiscard]] virtual glm::ivec2 outputSize() const = 0;

  // Writes the last rendered frame as a PNG. False (logged) when it can't.
  [[nodiscard]] virtual bool screenshot(const std::string& path) = 0;

  [[nodiscard]] virtual const RenderStats& stats() const = 0;

  // Makes every program, blend and cull state and texture format the frames use
  // ready now, and bakes the text sizes asked for, so that no later frame pays
  // for a first use. Takes a frame or two of time: call it while a loading
  // screen waits anyway. Draws nothing that stays visible.
  virtual void warmUp(const WarmUpRequest& request) { (void)request; }

  // Call once the device has shown the frame: keeps the driver at most a frame
  // ahead (so a frame counted is a frame drawn, and queued frames can't pile
  // up), and lets an adaptive render scale follow the frame's cost.
  // `workSeconds`: the frame's simulation and drawing time, without pacing waits.
  virtual void framePresented(double workSeconds) { (void)workSeconds; }

  // Waits until everything submitted has been drawn (before reading a clock).
  virtual void finish() {}
};

// Path of the font used when a text names none.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDefaultBoldFontPath =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

}  // namespace bt
