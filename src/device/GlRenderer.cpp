/*
 * Draws a RenderFrame with OpenGL: opaque meshes near to far, then the sky, see-through meshes far
 * to near, particles and rain, and the UI on top. The GL objects and the scratch lists live in
 * Impl, and the handles callers hold are looked up in its pools. render() makes the frame;
 * framePresented() follows the swap, waits for older frames and feeds the time taken to the
 * control that picks the next render scale. Below full scale the scene goes to an offscreen target
 * and is stretched, while the UI keeps the full size. The GL context must be current from create()
 * until the renderer is destroyed.
 */
#include "device/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cmath>
#include <deque>
#include <numeric>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "device/DesktopWindow.h"
#include "device/GlShaders.h"
#include "platform/log/Log.h"
#include "platform/render/ImageFile.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderScale.h"
#include "platform/render/VertexPacking.h"

namespace bt {

namespace {

// Enough for a heavy shower in the box round the camera; a line each costs next to nothing.
constexpr int kRainStreaks = 700;

// A linked shader and its uniform locations, each asked of the driver once. A name the program
// does not have is remembered too, as -1, and GL ignores a write to -1, so shared code can set a
// uniform that one variant lacks.
struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> locations;
  glm::vec3 emissive{-1.0f};  // the glow last set on a mesh program (negative: not yet this frame)

  GLint loc(const char* name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    const GLint l = glGetUniformLocation(id, name);
    locations.emplace(name, l);
    return l;
  }
};

// Returns 0 on failure, after logging the driver's message under the name `what`. GL never uses 0
// for a shader, so link() can test for it.
GLuint compile(GLenum type, const std::string& source, const char* what) {
  const GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[2048] = {};
    glGetShaderInfoLog(s, sizeof info, nullptr, info);
    log::error(std::string("renderer: ") + what + " shader doesn't compile: " + info);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Builds one program. The header comes first in both stages, so its #defines reach the parts after
// it, and the parts are joined in the order given.
bool link(Program& p, const std::string& header, std::initializer_list<const char*> vs,
          std::initializer_list<const char*> fs, const char* what) {
  auto join = [&](std::initializer_list<const char*> parts) {
    std::string s = header;
    for (const char* part : parts) s += part;
    return s;
  };
  const GLuint v = compile(GL_VERTEX_SHADER, join(vs), what);
  const GLuint f = compile(GL_FRAGMENT_SHADER, join(fs), what);
  // One stage may have compiled while the other did not; the good one is deleted here, as no
  // program will own it.
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return false;
  }
  p.id = glCreateProgram();
  glAttachShader(p.id, v);
  glAttachShader(p.id, f);
  glLinkProgram(p.id);
  // An attached shader is only marked for deletion by this and goes when the program does, so the
  // program needs no further bookkeeping.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char info[2048] = {};
    glGetProgramInfoLog(p.id, sizeof info, nullptr, info);
    log::error(std::string("renderer: ") + what + " shader doesn't link: " + info);
    return false;
  }
  return true;
}

// A mesh's GL names and what drawing needs to know of it. Copying the struct copies the names, not
// the buffers, and it has no destructor: destroyMesh() and ~Impl() delete them.
struct GlMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
  GLenum indexType = GL_UNSIGNED_INT;
  glm::vec3 centre{0.0f};  // of the bounding box, model space
  float radius = 0.0f;     // bounding sphere around centre
  glm::vec3 emissive{0.0f};
};

// Where the model and normal matrices sit in the mesh shader's attributes.
constexpr GLuint kModelAttrib = 4;   // 4 columns
// Follows straight on the model matrix: slots 4 to 7 are the model's columns, 8 to 10 the
// normal's. createMesh() uses 0 to 3 for the vertex itself, so the numbers here cannot move down.
constexpr GLuint kNormalAttrib = 8;  // 3 columns

// Copied to the GPU byte for byte, 16 floats and then 9, which makes 100 bytes an instance with
// glm's default packing. drawInstanced() takes its offsets from this struct, so a reordering is
// followed there by itself.
struct InstanceData {
  glm::mat4 model;
  glm::mat3 normal;
};

// What must match for opaque draws to share one instanced draw.
struct BatchKey {
  MeshHandle mesh;
  TextureHandle texture;
  glm::vec4 tint;
  float cover;
  // The range as drawable() resolved it, so a draw that asks for the whole mesh with a count of 0
  // and one that spells out the full range share a batch.
  std::uint32_t first, count;
  bool twoSided;
  bool operator==(const BatchKey&) const = default;
};

// Mixes the mesh, texture and index range only. Draws that differ just in tint, cover or sides
// land on the same hash and are told apart by operator==, which costs a comparison and no
// correctness.
struct BatchKeyHash {
  std::size_t operator()(const BatchKey& k) const {
    std::size_t h = std::size_t(k.mesh.index) * 0x9E3779B97F4A7C15ull ^ std::size_t(k.mesh.generation);
    const auto mix = [&](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(std::size_t(k.texture.index) << 32 | k.texture.generation);
    mix(std::size_t(k.first) << 32 | k.count);
    return h;
  }
};

// The size in texels is kept for textureSize() and for addImage(), which needs it to turn slice
// borders into texture coordinates.
struct GlTexture {
  GLuint id = 0;
  glm::ivec2 size{0};
};

// Six of these make one particle, two triangles without an index buffer. init() describes the
// layout by offsetof.
struct ParticleVertex {
  glm::vec3 pos;
  glm::vec2 uv;
  glm::vec4 color;
};

// `local` is the place within the whole image, 0 to 1. `params` holds, in order: 1 for text or 0
// for an image, the fill method, the filled share, and 1 when the fill is inverted.
struct UiVertex {
  glm::vec2 pos;
  glm::vec2 uv;
  glm::vec4 color;
  glm::vec2 local;
  glm::vec4 params;
};

// A run of quads drawn by one call because texture, program and clip agree. `first` and `count`
// are counted in indices, six a quad, not in vertices.
struct UiBatch {
  GLuint texture = 0;
  bool fill = false;
  GLint first = 0;
  GLsizei count = 0;
  std::optional<UiRect> clip;
};

GLint wrapMode(TextureWrap w) {
  switch (w) {
    case TextureWrap::Clamp: return GL_CLAMP_TO_EDGE;
    case TextureWrap::Mirror: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
  }
}

// Records into the vertex array bound now, and reads from the buffer bound to GL_ARRAY_BUFFER now,
// so both have to be bound before the call.
void setAttrib(GLuint index, GLint size, GLsizei stride, std::size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offset));
}

}  // namespace

// The GL objects and the lists a frame is built in. The lists are members so that they keep their
// storage: they are cleared and refilled, and a steady scene soon stops allocating.
struct GlRenderer::Impl {
  GlRendererSettings settings;
  // Variants by #define, not uniform branches (see the fog note in GlShaders.h).
  // The dithered ones draw foliage faded out of the view's way (MeshDraw::cover).
  Program meshPlain, meshOneSided, meshTextured, meshCutout, meshPlainDither, meshCutoutDither, sky, rain, particle, ui, uiFill;
  Program* mesh = nullptr;  // the mesh variant bound now
  HandlePool<MeshTag, GlMesh> meshes;
  HandlePool<TextureTag, GlTexture> textures;
  FontLibrary fonts;
  std::unordered_map<std::uint32_t, GLuint> atlasTextures;  // BakedFont::id -> texture
  GLuint white = 0;
  GLuint skyVao = 0, skyVbo = 0;
  GLuint rainVao = 0, rainVbo = 0;
  GLsizei rainStreaks = 0;
  bool rainFailed = false;
  GLuint particleVao = 0, particleVbo = 0;
  GLuint uiVao = 0, uiVbo = 0, uiEbo = 0;
  std::size_t uiVboBytes = 0;     // allocated size: refilled in place, grown when short
  std::size_t uiQuadIndices = 0;  // quads the index buffer covers
  std::vector<ParticleVertex> particleVerts;
  std::vector<UiVertex> uiVerts;
  std::vector<UiBatch> uiBatches;
  // Indices of the draws, or of one batch's particles, in drawing order. The opaque, see-through
  // and particle passes share it and `depths`, so a pass has to be done with them before the next
  // one sorts.
  std::vector<std::uint32_t> order;
  std::vector<float> depths;
  // The frame's opaque batches: each its draws (indices into the frame's list), nearest first.
  struct Batch {
    // `start` and `size` mark a stretch of batchMembers, while `first` and `count` below are the
    // range of the mesh's indices.
    std::uint32_t start = 0, size = 0;
    const GlMesh* mesh = nullptr;
    std::uint32_t first = 0, count = 0;
    float cover = 1.0f;
  };
  std::unordered_map<BatchKey, std::uint32_t, BatchKeyHash> batchOf;
  std::vector<Batch> batches;
  struct BlendRun {
    const GlMesh* mesh;
    // `firstDraw` points into the frame's see-through list, `instanceAt` into `instances`.
    std::uint32_t firstDraw, size, instanceAt;
  };
  std::vector<BlendRun> runs;
  // batchOfDraw gives the batch of a draw, or ~0u for one that is not drawn; batchMembers lists
  // the draws batch after batch; batchFill counts how many of a batch are already in place.
  std::vector<std::uint32_t> batchOfDraw, batchMembers, batchFill;
  std::vector<InstanceData> instances;
  GLuint instanceVbo = 0;
  std::size_t instanceVboBytes = 0;
  // The see-through pass's runs have their own: refilling the opaque pass's buffer
  // while its draws may still read it would wait for them.
  GLuint blendInstanceVbo = 0;
  std::size_t blendInstanceVboBytes = 0;
  glm::ivec2 viewport{0};
  std::optional<glm::ivec2> warmUpViewport;  // a small one: the driver's code doesn't depend on the size
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;  // for a render scale below 1
  glm::ivec2 sceneSize{0};
  bool sceneTargetFailed = false;
  glm::mat4 viewProj{1.0f};
  glm::vec4 planes[6];
  std::uint64_t frameNumber = 0;
  float night = 0.0f;  // this frame's, for the meshes' glow
  // The slots follow the order of `variants` in useMesh(). frameNumber is raised before the first
  // scene is drawn, so 0 here means that the variant was never set up.
  std::uint64_t meshFrame[6] = {0, 0, 0, 0, 0, 0};  // frame whose uniforms each mesh variant holds
  bool reportedGlError = false;
  // One fence per presented frame not yet known to be drawn, oldest first.
  std::deque<GLsync> fences;
  // Its presence is what makes the scale adaptive: with a fixed scale it stays empty, and
  // framePresented() leaves the scale alone.
  std::optional<RenderScaleControl> scaleControl;

  // Also cleans up after an init() that stopped half way: GL ignores the name 0 in its delete
  // calls for buffers, textures and vertex arrays, so the objects that were never made need no
  // checks.
  ~Impl() {
    for (GLsync f : fences) glDeleteSync(f);
    meshes.forEach([](GlMesh& m) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ebo);
    });
    textures.forEach([](GlTexture& t) { glDeleteTextures(1, &t.id); });
    for (auto& [id, tex] : atlasTextures) glDeleteTextures(1, &tex);
    glDeleteTextures(1, &white);
    releaseSceneTarget();
    for (GLuint vao : {skyVao, rainVao, particleVao, uiVao}) glDeleteVertexArrays(1, &vao);
    for (GLuint vbo : {skyVbo, rainVbo, particleVbo, uiVbo, uiEbo, instanceVbo, blendInstanceVbo}) glDeleteBuffers(1, &vbo);
    for (Program* p : {&meshPlain, &meshOneSided, &meshTextured, &meshCutout, &meshPlainDither, &meshCutoutDither, &sky, &rain, &particle,
                       &ui, &uiFill}) {
      if (p->id) glDeleteProgram(p->id);
    }
  }

  // Builds the programs and the buffers that last. On false, create() drops the Impl, whose
  // destructor frees what was made so far. The rain program is left to rainProgram().
  bool init() {
    const std::string header = settings.openGlEs ? glsl::kEsHeader : glsl::kDesktopHeader;
    const std::string textured = header + "#define TEXTURED 1\n";
    // Stacks on TEXTURED, so the cut-out variants have both defines, and the dithered cut-out one
    // has all three.
    const std::string cutout = textured + "#define CUTOUT 1\n";
    const std::string dither = "#define DITHER 1\n";
    const std::string fill = header + "#define FILL 1\n";
    // The fog function goes first, because GLSL wants a function declared before it is used.
    const auto meshVs = {glsl::kFogFunction, glsl::kMeshVertex};
    if (!link(meshPlain, header, meshVs, {glsl::kMeshFragment}, "mesh") ||
        !link(meshOneSided, header + "#define ONE_SIDED 1\n", meshVs, {glsl::kMeshFragment}, "one-sided mesh") ||
        !link(meshTextured, textured, meshVs, {glsl::kMeshFragment}, "textured mesh") ||
        !link(meshCutout, cutout, meshVs, {glsl::kMeshFragment}, "cut-out mesh") ||
        !link(meshPlainDither, header + dither, meshVs, {glsl::kMeshFragment}, "dithered mesh") ||
        !link(meshCutoutDither, cutout + dither, meshVs, {glsl::kMeshFragment}, "dithered cut-out mesh") ||
        !link(uiFill, fill, {glsl::kUiVertex}, {glsl::kUiFragment}, "ui fill") ||
        !link(sky, header, {glsl::kSkyVertex}, {glsl::kSkyFragment}, "sky") ||
        !link(particle, header, {glsl::kFogFunction, glsl::kParticleVertex},
              {glsl::kParticleFragment}, "particle") ||
        !link(ui, header, {glsl::kUiVertex}, {glsl::kUiFragment}, "ui")) {
      return false;
    }

    // Bound for UI images that have no texture, so plain and textured images go through the same
    // quads and program.
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // Has to be set: GL's default minifying filter expects mipmaps, and a texture without them
    // would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // One triangle covering the screen.
    const float tri[6] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
    // The two corners at 3 lie far outside the view. The long edge between them passes through (1,
    // 1), so the part left after clipping is exactly the screen, without the diagonal seam that
    // two triangles would have.
    glGenVertexArrays(1, &skyVao);
    glBindVertexArray(skyVao);
    glGenBuffers(1, &skyVbo);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
    setAttrib(0, 2, 2 * sizeof(float), 0);

    // Streaks at fixed random places in a unit box (a small hash, the same on
    // every machine); the shader wraps the box round the camera.
    std::vector<glm::vec4> streaks;
    // The state of this generator must not be 0, as shifting and xoring 0 gives 0 for ever. The
    // low 24 bits divided by 2^24 give a number from 0 up to but not including 1, which a float
    // holds exactly.
    std::uint32_t seed = 0x9e3779b9u;
    auto next = [&seed] {
      seed ^= seed << 13;
      seed ^= seed >> 17;
      seed ^= seed << 5;
      return float(seed & 0xffffff) / float(0x1000000);
    };
    for (int i = 0; i < kRainStreaks; ++i) {
      // The braces matter: they fix the three calls to run left to right, where the arguments of a
      // plain function call could be evaluated in another order and place the streaks differently.
      const glm::vec3 at{next(), next(), next()};
      // Both ends of a streak have the same place; the fourth number, 0 or 1, is what tells them
      // apart. The 700 streaks make 1400 vertices.
      streaks.emplace_back(at, 0.0f);
      streaks.emplace_back(at, 1.0f);
    }
    rainStreaks = kRainStreaks;
    glGenVertexArrays(1, &rainVao);
    glBindVertexArray(rainVao);
    glGenBuffers(1, &rainVbo);
    glBindBuffer(GL_ARRAY_BUFFER, rainVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(streaks.size() * sizeof(glm::vec4)), streaks.data(), GL_STATIC_DRAW);
    setAttrib(0, 4, sizeof(glm::vec4), 0);

    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    glGenBuffers(1, &particleVbo);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    // The attribute remembers the buffer's name, not its storage, so drawParticles() can refill
    // the buffer with another size and need not describe it again.
    setAttrib(0, 3, sizeof(ParticleVertex), offsetof(ParticleVertex, pos));
    setAttrib(1, 2, sizeof(ParticleVertex), offsetof(ParticleVertex, uv));
    setAttrib(2, 4, sizeof(ParticleVertex), offsetof(ParticleVertex, color));

    glGenBuffers(1, &instanceVbo);
    glGenBuffers(1, &blendInstanceVbo);

    glGenVertexArrays(1, &uiVao);
    glBindVertexArray(uiVao);
    glGenBuffers(1, &uiVbo);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glGenBuffers(1, &uiEbo);
    // The index buffer's binding is part of the vertex array's state. Bound while uiVao is bound,
    // it comes back with it, which drawUi() relies on for both its upload and its draws.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiEbo);
    setAttrib(0, 2, sizeof(UiVertex), offsetof(UiVertex, pos));
    setAttrib(1, 2, sizeof(UiVertex), offsetof(UiVertex, uv));
    setAttrib(2, 4, sizeof(UiVertex), offsetof(UiVertex, color));
    setAttrib(3, 2, sizeof(UiVertex), offsetof(UiVertex, local));
    setAttrib(4, 4, sizeof(UiVertex), offsetof(UiVertex, params));
    glBindVertexArray(0);

    // GL expects rows padded to 4 bytes by default. A glyph atlas has one byte a pixel and may be,
    // say, 510 wide, so its rows would be read from the wrong places.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (const GLenum err = glGetError(); err != GL_NO_ERROR) {
      log::error("renderer: GL error " + std::to_string(err) + " while setting up");
      return false;
    }
    return true;
  }

  // May be called with nothing allocated. Zeroing the names keeps a later call, or the destructor,
  // from deleting them again, and makes ensureSceneTarget() build a new target.
  void releaseSceneTarget() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    sceneFbo = sceneColor = sceneDepth = 0;
    sceneSize = {0, 0};
  }

  // The offscreen target the scaled scene is drawn into, the size of the whole
  // output so that a change of scale draws into a corner of it rather than
  // reallocating (which drains the driver and costs a frame several times over
  // on a software rasteriser); false when the driver refuses it.
  bool ensureSceneTarget(glm::ivec2 size) {
    // A refusal is remembered, so it is tried and logged once and not in each frame.
    if (sceneTargetFailed) return false;
    if (sceneFbo && size == sceneSize) return true;
    releaseSceneTarget();
    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    // Renderbuffers are enough, as the scene is copied out by a blit and not bound as a texture.
    glGenRenderbuffers(1, &sceneColor);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The default framebuffer is bound again whether or not this worked; render() binds the target
    // itself when it wants it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      log::warning("renderer: no offscreen target for the render scale; drawing at full size");
      releaseSceneTarget();
      sceneTargetFailed = true;
      return false;
    }
    sceneSize = size;
    return true;
  }

  // Atlases baked again with more letters: last frame's draws were their last use.
  void dropRetiredAtlases() {
    for (std::uint32_t id : fonts.takeRetired()) {
      // A font may be retired without ever having been drawn, and then it has no texture here.
      if (auto it = atlasTextures.find(id); it != atlasTextures.end()) {
        glDeleteTextures(1, &it->second);
        atlasTextures.erase(it);
      }
    }
  }

  // Uploads a font's atlas the first time it is drawn and finds it by the font's id afterwards.
  // One byte a pixel is enough, as the colour comes with the vertices. A new atlas stays bound to
  // GL_TEXTURE_2D on return; drawUi() binds each batch's texture itself, so that does no harm.
  GLuint atlasTexture(const BakedFont& font) {
    auto it = atlasTextures.find(font.id);
    if (it != atlasTextures.end()) return it->second;
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlasWidth, font.atlasHeight, 0, GL_RED,
                 GL_UNSIGNED_BYTE, font.atlas.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    atlasTextures.emplace(font.id, tex);
    fonts.releaseAtlas(font);  // the driver keeps its own copy
    return tex;
  }

  // ---- 3D ---------------------------------------------------------------------------

  void setSceneUniforms(Program& p, const RenderFrame& f, const glm::mat4& viewProj) {
    // glUniform calls write to the program in use, so this has to come before them. The program
    // stays bound for the caller, and useMesh() counts on that.
    glUseProgram(p.id);
    glUniformMatrix4fv(p.loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(p.loc("uCamPos"), 1, glm::value_ptr(f.camera->position));
    glm::vec4 fog{0.0f};
    switch (f.fog.mode) {
      case FogMode::Linear: {
        // Linear fog becomes distance * x + y, so the division is done once here. With start 20
        // and end 60 the span is 40, x is 0.025 and y is -0.5, and a point 40 away gets 0.5. The
        // lower limit on the span avoids a division by zero when end is not beyond start.
        const float span = std::max(f.fog.end - f.fog.start, 0.001f);
        fog = {1.0f / span, -f.fog.start / span, 0.0f, 0.0f};
        break;
      }
      case FogMode::Exponential: fog.z = f.fog.density; break;
      // Squared once here, so that (density * distance) squared is this number times the distance
      // squared. The fields of the modes not in use stay 0.
      case FogMode::ExponentialSquared: fog.w = f.fog.density * f.fog.density; break;
      case FogMode::None: break;
    }
    glUniform4fv(p.loc("uFog"), 1, glm::value_ptr(fog));
    glUniform3fv(p.loc("uFogColor"), 1, glm::value_ptr(f.fog.color));
    glUniform1i(p.loc("uTex"), 0);
  }

  // Draws the screen-filling triangle after the opaque meshes. It leaves its own program bound and
  // the depth test at GL_LEQUAL; drawScene() puts both right afterwards.
  void drawSky(const RenderFrame& f, const glm::mat4& viewProj) {
    glEnable(GL_DEPTH_TEST);
    // The depth buffer was cleared to 1, the far plane. A sky drawn at that depth is equal to it
    // and not less, so GL_LESS would reject it where nothing stands in front.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky.id);
    const glm::mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(sky.loc("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(sky.loc("uCamPos"), 1, glm::value_ptr(f.camera->position));
    glUniform3fv(sky.loc("uTop"), 1, glm::value_ptr(f.sky.topColor));
    glUniform3fv(sky.loc("uHorizon"), 1, glm::value_ptr(f.sky.horizonColor));
    glUniform1f(sky.loc("uExponent"), std::max(f.sky.exponent, 0.01f));
    glUniform1f(sky.loc("uFogBlend"), f.fog.mode == FogMode::None ? 0.0f : 1.0f);
    glUniform3fv(sky.loc("uFogColor"), 1, glm::value_ptr(f.fog.color));
    // Normalising a zero vector would give NaN. It becomes straight down instead, which puts a sun
    // or moon without a direction below the horizon.
    auto unit = [](glm::vec3 v) { return glm::length(v) > 0.0f ? glm::normalize(v) : glm::vec3(0, -1, 0); };
    const glm::vec3 toSun = unit(f.sky.toSun), toMoon = unit(f.sky.toMoon);
    glUniform3fv(sky.loc("uToSun"), 1, glm::value_ptr(toSun));
    glUniform3fv(sky.loc("uToMoon"), 1, glm::value_ptr(toMoon));
    glUniform3fv(sky.loc("uSunDisc"), 1, glm::value_ptr(f.sky.sunDiscColor));
    glUniform1f(sky.loc("uStars"), std::clamp(f.sky.stars, 0.0f, 1.0f));
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }

  // Built at the first rain (or a warm-up that asks for it): the driver's code for
  // it is a megabyte that a dry level never needs.
  bool rainProgram() {
    if (!rain.id && !rainFailed) {
      const std::string header = settings.openGlEs ? glsl::kEsHeader : glsl::kDesktopHeader;
      rainFailed = !link(rain, header, {glsl::kRainVertex}, {glsl::kRainFragment}, "rain");
    }
    return rain.id != 0;
  }

  // Blended lines over the scene, depth-tested so trees hide the rain behind them.
  void drawRain(const RenderFrame& f, RenderStats& stats) {
    // The amount sets both how many streaks there are and how strong they look: at 0.5, 350 of the
    // 700 are drawn with an alpha of 0.275. The count is cut to a whole number, so an amount below
    // 1/700 draws nothing and does not build the program either.
    const float amount = std::clamp(f.weather.rain, 0.0f, 1.0f);
    const GLsizei count = GLsizei(float(rainStreaks) * amount);
    if (count <= 0 || !rainProgram()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // The colour is blended by the streak's alpha, while the target's own alpha is left as it was.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDisable(GL_CULL_FACE);
    glUseProgram(rain.id);
    // Another program is about to be the bound one, so the remembered mesh variant no longer
    // holds.
    mesh = nullptr;
    const glm::vec3 box{14.0f, 10.0f, 14.0f};
    const glm::vec3 velocity{0.6f, -9.0f, 0.4f};
    // Wrapped by a whole box so the falling distance never loses float precision.
    const glm::vec3 fall = glm::mod(velocity * -f.weather.seconds, box);
    // Points back along the fall and covers 0.06 seconds of it: at a speed of 9 downwards a streak
    // reaches 0.54 up.
    const glm::vec3 streak = -velocity * 0.06f;
    glUniformMatrix4fv(rain.loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(rain.loc("uCamPos"), 1, glm::value_ptr(f.camera->position));
    glUniform3fv(rain.loc("uBox"), 1, glm::value_ptr(box));
    glUniform3fv(rain.loc("uFall"), 1, glm::value_ptr(fall));
    glUniform3fv(rain.loc("uStreak"), 1, glm::value_ptr(streak));
    // Without a roof the identity goes in as a filler, and uRoofOn tells the shader not to use it.
    const glm::mat4 roof = f.weather.roof.value_or(glm::mat4(1.0f));
    glUniformMatrix4fv(rain.loc("uRoof"), 1, GL_FALSE, glm::value_ptr(roof));
    glUniform1f(rain.loc("uRoofOn"), f.weather.roof ? 1.0f : 0.0f);
    const glm::vec3 tone = glm::mix(f.fog.color, glm::vec3(0.85f, 0.9f, 0.95f), 0.5f);
    glUniform4f(rain.loc("uColor"), tone.r, tone.g, tone.b, 0.55f * amount);
    glBindVertexArray(rainVao);
    glDrawArrays(GL_LINES, 0, count * 2);
    ++stats.drawCalls;
  }

  // Planes of the view volume (inward normals), from the combined matrix.
  void buildFrustum() {
    // After the transpose, m[i] is row i of the matrix. A point is in view when its clip
    // coordinates satisfy -w <= x <= w, and the same for y and z; row 3 plus row 0 is therefore
    // the left plane, row 3 minus row 0 the right one, and so on for the other two pairs.
    const glm::mat4 m = glm::transpose(viewProj);
    planes[0] = m[3] + m[0];
    planes[1] = m[3] - m[0];
    planes[2] = m[3] + m[1];
    planes[3] = m[3] - m[1];
    planes[4] = m[3] + m[2];
    planes[5] = m[3] - m[2];
    // With normals of length 1 a plane's dot product is a real distance, which visible() needs to
    // compare it with a radius.
    for (auto& p : planes) p /= glm::length(glm::vec3(p));
  }

  // Off-screen draws would still cost their whole vertex work on llvmpipe.
  bool visible(const GlMesh& m, const glm::mat4& world) const {
    // Tests the mesh's bounding sphere, moved into the world. The radius grows by the matrix's
    // longest axis, so under an uneven scale of (1, 3, 1) a radius of 2 becomes 6 and still holds
    // the stretched mesh. Comparing squared lengths first leaves one square root for the three
    // axes.
    const glm::vec3 c = glm::vec3(world * glm::vec4(m.centre, 1.0f));
    const float scale = std::sqrt(std::max({glm::dot(glm::vec3(world[0]), glm::vec3(world[0])),
                                            glm::dot(glm::vec3(world[1]), glm::vec3(world[1])),
                                            glm::dot(glm::vec3(world[2]), glm::vec3(world[2]))}));
    const float r = m.radius * scale;
    for (const auto& p : planes) {
      // Dropped only when the sphere lies wholly behind one plane; one that touches a plane counts
      // as visible.
      if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    }
    return true;
  }

  // Binds a mesh program, setting the frame's uniforms the first time it is used.
  void useMesh(Program& p, const RenderFrame& f) {
    // This list and the slots of meshFrame belong together. A new variant needs a place in both,
    // because for a program missing from the list the search ends one past the last slot.
    const Program* const variants[] = {&meshPlain, &meshOneSided, &meshTextured, &meshCutout, &meshPlainDither, &meshCutoutDither};
    const std::size_t slot = std::size_t(std::find(std::begin(variants), std::end(variants), &p) - std::begin(variants));
    // Uniforms stay with their program, so a variant already set up in this frame only needs
    // binding, and not even that when it was the last one used.
    if (meshFrame[slot] == frameNumber) {
      if (mesh != &p) glUseProgram(p.id);
      mesh = &p;
      return;
    }
    mesh = &p;
    meshFrame[slot] = frameNumber;
    setSceneUniforms(p, f, viewProj);
    const float len = glm::length(f.sun.direction);
    // The direction is the way the light travels, so the way to the sun is its opposite. A
    // direction of length zero gives light from straight above instead of a division by zero.
    const glm::vec3 toSun = len > 0.0f ? -f.sun.direction / len : glm::vec3(0, 1, 0);
    glUniform3fv(p.loc("uToSun"), 1, glm::value_ptr(toSun));
    const glm::vec3 sun = f.sun.color * f.sun.intensity;
    glUniform3fv(p.loc("uSunColor"), 1, glm::value_ptr(sun));
    glUniform3fv(p.loc("uAmbient"), 1, glm::value_ptr(f.ambient));
    glUniform1f(p.loc("uWet"), std::clamp(f.weather.wetness, 0.0f, 1.0f));
    glUniform1f(p.loc("uCutoff"), 0.5f);
    // Makes the next setGlow() write its value: a glow is never negative, since createMesh() and
    // setGlow() both clamp at zero, so -1 equals none of them.
    p.emissive = glm::vec3(-1.0f);
  }

  // A mesh's own light, as far as the night shows it; set only when it changes,
  // as nearly every mesh has none.
  void setGlow(const GlMesh& m) {
    // Works on the variant that useMesh() bound last, so it has to come after prepare(). Each
    // program remembers its own last glow, because the uniform lives in the program.
    if (!mesh) return;
    const glm::vec3 glow = m.emissive * std::clamp(night, 0.0f, 1.0f);
    if (glow == mesh->emissive) return;
    mesh->emissive = glow;
    glUniform3fv(mesh->loc("uEmissive"), 1, glm::value_ptr(glow));
  }

  // What a draw resolves to: its mesh and index range, or nothing to draw.
  template <typename Draw>
  const GlMesh* drawable(const Draw& d, std::uint32_t& first, std::uint32_t& count, float& cover,
                         RenderStats& stats) const {
    // A handle that finds no mesh counts as skipped and one out of view as culled. A cover of zero
    // or less draws nothing as well, but is not counted.
    const GlMesh* m = meshes.get(d.mesh);
    if (!m) {
      ++stats.skippedDraws;
      return nullptr;
    }
    if (!visible(*m, d.world)) {
      ++stats.culledDraws;
      return nullptr;
    }
    cover = 1.0f;
    first = 0;
    count = 0;
    // A draw type without a `cover` field keeps full cover and, by the count of 0, the whole mesh.
    if constexpr (requires { d.cover; }) {
      cover = d.cover;
      first = d.firstIndex;
      count = d.indexCount;
    }
    // A count of 0 asks for the whole mesh, and a range that runs past the end falls back to it
    // too. The sum is made in 64 bits because in 32 it could wrap: 4294967295 + 2 would come out
    // as 1 and pass the test.
    if (count == 0 || std::uint64_t(first) + count > std::uint64_t(m->indexCount)) {
      first = 0;
      count = std::uint32_t(m->indexCount);
    }
    return cover > 0.0f ? m : nullptr;
  }

  // Binds the program and states a draw's look needs; `culling` is the cull state now.
  template <typename Draw>
  Program& prepare(const RenderFrame& f, const Draw& d, float cover, bool transparent, bool& culling) {
    // A handle that finds no texture is drawn untextured, in the plain colours, rather than
    // skipped.
    const GlTexture* t = textures.get(d.texture);
    const bool dither = cover < 1.0f;
    // Opaque textures cut out their clear texels (leaves, fences).
    // Most of the world is opaque, untextured and one-sided: its variant carries one
    // colour to the pixels instead of five values.
    Program& plain = dither ? meshPlainDither : (transparent || d.twoSided) ? meshPlain : meshOneSided;
    // An opaque textured draw with cover 0.5 takes the dithered cut-out variant and one with cover
    // 1 the plain cut-out; a see-through textured draw blends its clear texels and so needs no
    // cut-out. All later uniforms go to the variant chosen here, through `mesh`.
    useMesh(!t ? plain : transparent ? meshTextured : (dither ? meshCutoutDither : meshCutout), f);
    Program& p = *mesh;
    if (dither) glUniform1f(p.loc("uCover"), cover);
    // Culling should be the opposite of twoSided, so equal values mean a change is due. GL is
    // touched only then, which needs the caller to begin with `culling` true and GL_CULL_FACE
    // enabled.
    if (d.twoSided == culling) {
      culling = !d.twoSided;
      if (culling) glEnable(GL_CULL_FACE);
      else glDisable(GL_CULL_FACE);
    }
    glUniform4fv(p.loc("uTint"), 1, glm::value_ptr(d.tint));
    float alpha = 1.0f;
    // Draw types without an alpha of their own are drawn at 1. It is set each time, since the same
    // variant may have served a fainter draw before.
    if constexpr (requires { d.alpha; }) alpha = d.alpha;
    glUniform1f(p.loc("uAlpha"), alpha);
    if (t) glBindTexture(GL_TEXTURE_2D, t->id);
    return p;
  }

  // GL takes the start as a byte offset dressed up as a pointer: index 300 is byte 600 in a mesh
  // with short indices and byte 1200 in one with 32-bit indices.
  static const void* indexOffset(const GlMesh& m, std::uint32_t first) {
    const std::size_t indexBytes = m.indexType == GL_UNSIGNED_SHORT ? 2 : 4;
    return reinterpret_cast<const void*>(std::size_t(first) * indexBytes);
  }

  // One draw: its matrices go in as constant attributes (the arrays are off).
  void drawSingle(const GlMesh& m, const glm::mat4& world, std::uint32_t first, std::uint32_t count,
                  RenderStats& stats) {
    // Constant attribute values belong to the context and not to a vertex array, so they can be
    // set before the mesh's array is bound. They count only while the arrays of these slots are
    // off, which is why drawInstanced() switches them off again.
    for (GLuint c = 0; c < 4; ++c) glVertexAttrib4fv(kModelAttrib + c, glm::value_ptr(world[int(c)]));
    // The inverse transpose keeps normals at right angles to their surface under uneven scaling,
    // where the model matrix itself would tilt them.
    const glm::mat3 normalMat = glm::inverseTranspose(glm::mat3(world));
    for (GLuint c = 0; c < 3; ++c) glVertexAttrib3fv(kNormalAttrib + c, glm::value_ptr(normalMat[int(c)]));
    setGlow(m);
    glBindVertexArray(m.vao);
    glDrawElements(GL_TRIANGLES, GLsizei(count), m.indexType, indexOffset(m, first));
    ++stats.meshDraws;
    ++stats.drawCalls;
    stats.triangles += count / 3;
  }

  // The way without instancing: one draw call for each draw that is in view, in the order
  // `sequence` gives, for opaque and see-through lists alike.
  template <typename Draw>
  void drawMeshes(const RenderFrame& f, const std::vector<Draw>& draws,
                  const std::vector<std::uint32_t>& sequence, bool transparent, RenderStats& stats) {
    bool culling = true;
    glEnable(GL_CULL_FACE);
    for (std::uint32_t i : sequence) {
      const Draw& d = draws[i];
      std::uint32_t first = 0, count = 0;
      float cover = 1.0f;
      const GlMesh* m = drawable(d, first, count, cover, stats);
      if (!m) continue;
      prepare(f, d, cover, transparent, culling);
      drawSingle(*m, d.world, first, count, stats);
    }
  }

  // The opaque draws in batches of one look and mesh part, each batch where its
  // nearest member stands in the near-to-far order; a batch of more than one is
  // a single instanced draw. Opaque pixels don't depend on the order.
  void drawOpaqueBatched(const RenderFrame& f, RenderStats& stats) {
    // Goes over the draws twice: first to find the batches and their sizes, then to list the
    // members batch after batch. After that the matrices are uploaded and the batches drawn.
    // Batches are made while walking near to far, so they stand in the order of their nearest
    // members: the draws A1 B1 A2 become A with A1 and A2, then B with B1.
    const auto& draws = f.opaque;
    batchOf.clear();
    batches.clear();
    batchOfDraw.assign(draws.size(), ~0u);
    for (std::uint32_t i : order) {
      const MeshDraw& d = draws[i];
      std::uint32_t first = 0, count = 0;
      float cover = 1.0f;
      const GlMesh* m = drawable(d, first, count, cover, stats);
      if (!m) continue;
      const BatchKey key{d.mesh, d.texture, d.tint, cover, first, count, d.twoSided};
      // The number offered is the place the batch would get; for a key seen before, the map keeps
      // the old number and `fresh` is false.
      const auto [it, fresh] = batchOf.try_emplace(key, std::uint32_t(batches.size()));
      if (fresh) batches.push_back({0, 0, m, first, count, cover});
      ++batches[it->second].size;
      batchOfDraw[i] = it->second;
    }
    // A running sum turns sizes into starts: sizes 3, 1 and 2 give starts 0, 3 and 4, and `at`
    // ends at 6, the length of the member list.
    std::uint32_t at = 0;
    for (Batch& b : batches) {
      b.start = at;
      at += b.size;
    }
    batchMembers.resize(at);
    batchFill.assign(batches.size(), 0);
    for (std::uint32_t i : order) {
      const std::uint32_t b = batchOfDraw[i];
      // Draws that were skipped or culled still hold ~0u and are left out. Walking `order` a
      // second time keeps the members of each batch near to far.
      if (b != ~0u) batchMembers[batches[b].start + batchFill[b]++] = i;
    }
    // Every batch's matrices in one buffer, filled once.
    instances.clear();
    for (const Batch& b : batches) {
      // A batch of one sends its matrices as constants and has no place in the buffer. The drawing
      // loop below skips it in the same way; if the two disagreed, instanceAt would point at
      // another batch's matrices.
      if (b.size < 2) continue;
      for (std::uint32_t k = 0; k < b.size; ++k) {
        const glm::mat4& w = draws[batchMembers[b.start + k]].world;
        instances.push_back({w, glm::inverseTranspose(glm::mat3(w))});
      }
    }
    uploadInstances(instanceVbo, instanceVboBytes);
    bool culling = true;
    glEnable(GL_CULL_FACE);
    std::size_t instanceAt = 0;
    for (const Batch& b : batches) {
      // The key made the look the same for the whole batch, so its first member can stand for the
      // others here.
      const MeshDraw& d = draws[batchMembers[b.start]];
      prepare(f, d, b.cover, false, culling);
      if (b.size == 1) {
        drawSingle(*b.mesh, d.world, b.first, b.count, stats);
        continue;
      }
      drawInstanced(*b.mesh, instanceVbo, instanceAt, b.size, b.first, b.count, stats);
      instanceAt += b.size;
    }
  }

  // Writes `instances` to the start of the buffer. When it is too small it grows to the size
  // needed or to twice the old one, whichever is more, so a crowd that grows bit by bit does not
  // reallocate each frame. `capacity` must be the counter kept for this same buffer.
  void uploadInstances(GLuint vbo, std::size_t& capacity) {
    if (instances.empty()) return;
    const std::size_t bytes = instances.size() * sizeof(InstanceData);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    if (bytes > capacity) {
      capacity = std::max(bytes, capacity * 2);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances.data());
  }

  // The see-through draws far to near, a run of neighbours in that order with one
  // look and mesh part (a crowd's ground shadows) as one instanced draw: instances
  // are drawn in order, so the blend comes out as it would one by one.
  void drawTransparentBatched(const RenderFrame& f, RenderStats& stats) {
    // A draw joins a run only when it directly follows its like: A A B A makes three runs. Putting
    // the last A with the first two would draw it before B and change the blend. Draws out of view
    // are passed over, so they do not break a run.
    const auto& draws = f.transparent;
    runs.clear();
    instances.clear();
    const auto sameLook = [](const TransparentDraw& a, const TransparentDraw& b) {
      return a.mesh == b.mesh && a.texture == b.texture && a.tint == b.tint && a.alpha == b.alpha &&
             a.twoSided == b.twoSided;
    };
    for (std::uint32_t i : order) {
      std::uint32_t first = 0, count = 0;
      float cover = 1.0f;
      const GlMesh* m = drawable(draws[i], first, count, cover, stats);
      if (!m) continue;
      if (!runs.empty() && sameLook(draws[runs.back().firstDraw], draws[i])) {
        ++runs.back().size;
      } else {
        runs.push_back({m, i, 1, std::uint32_t(instances.size())});
      }
      const glm::mat4& w = draws[i].world;
      // Unlike the opaque pass, a run of one has its matrices in the buffer too, so the place of
      // each run is noted when it starts and not counted up while drawing.
      instances.push_back({w, glm::inverseTranspose(glm::mat3(w))});
    }
    uploadInstances(blendInstanceVbo, blendInstanceVboBytes);
    bool culling = true;
    glEnable(GL_CULL_FACE);
    for (const BlendRun& run : runs) {
      const TransparentDraw& d = draws[run.firstDraw];
      prepare(f, d, 1.0f, true, culling);
      if (run.size == 1) drawSingle(*run.mesh, d.world, 0, std::uint32_t(run.mesh->indexCount), stats);
      else drawInstanced(*run.mesh, blendInstanceVbo, run.instanceAt, run.size, 0, std::uint32_t(run.mesh->indexCount), stats);
    }
  }

  // Draws n copies from one stretch of the instance buffer. GL 3.3 and ES 3.0 cannot start at a
  // later instance, so the attributes themselves are pointed at the first one: instance 10 begins
  // at byte 1000.
  void drawInstanced(const GlMesh& m, GLuint vbo, std::size_t firstInstance, std::uint32_t n, std::uint32_t first,
                     std::uint32_t count, RenderStats& stats) {
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const auto stride = GLsizei(sizeof(InstanceData));
    const std::size_t base = firstInstance * sizeof(InstanceData);
    // A matrix takes one attribute slot for each of its columns.
    for (GLuint c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(kModelAttrib + c);
      glVertexAttribPointer(kModelAttrib + c, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(base + offsetof(InstanceData, model) + c * sizeof(glm::vec4)));
      // A divisor of 1 moves the attribute on once an instance instead of once a vertex.
      glVertexAttribDivisor(kModelAttrib + c, 1);
    }
    for (GLuint c = 0; c < 3; ++c) {
      glEnableVertexAttribArray(kNormalAttrib + c);
      glVertexAttribPointer(kNormalAttrib + c, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(base + offsetof(InstanceData, normal) + c * sizeof(glm::vec3)));
      glVertexAttribDivisor(kNormalAttrib + c, 1);
    }
    setGlow(m);
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(count), m.indexType, indexOffset(m, first), GLsizei(n));
    // Back to constant matrices for the single draws of this mesh.
    for (GLuint c = 0; c < 4; ++c) glDisableVertexAttribArray(kModelAttrib + c);
    for (GLuint c = 0; c < 3; ++c) glDisableVertexAttribArray(kNormalAttrib + c);
    stats.meshDraws += n;
    ++stats.drawCalls;
    stats.triangles += count / 3 * n;
  }

  // Fills `order` with indices into `draws`, sorted by the distance from the eye to the centre of
  // the mesh's box. Squared distances sort the same, so no root is taken. A draw whose mesh is
  // gone is measured from its own origin and keeps its place; drawable() drops it later.
  template <typename Draw>
  void sortByDistance(const std::vector<Draw>& draws, const glm::vec3& eye, bool farFirst) {
    order.resize(draws.size());
    depths.resize(draws.size());
    std::iota(order.begin(), order.end(), 0u);
    for (std::size_t i = 0; i < draws.size(); ++i) {
      const GlMesh* m = meshes.get(draws[i].mesh);
      const glm::vec3 c = glm::vec3(draws[i].world * glm::vec4(m ? m->centre : glm::vec3(0.0f), 1.0f));
      const glm::vec3 d = c - eye;
      depths[i] = glm::dot(d, d);
    }
    // Ties keep the order the draws came in, as a stable sort would, without its
    // buffer: a crowd's thousands of draws made that an allocation and a copy a frame.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      if (depths[a] != depths[b]) return farFirst ? depths[a] > depths[b] : depths[a] < depths[b];
      return a < b;
    });
  }

  // Builds two triangles facing the camera for each particle and draws batch after batch in the
  // order given. Sorting happens within a batch only.
  void drawParticles(const RenderFrame& f, const glm::mat4& viewProj, RenderStats& stats) {
    const glm::mat4& view = f.camera->view;
    // The first two rows of the view matrix's rotation are the camera's right and up as directions
    // in the world, which is what turns the quads to face it.
    const glm::vec3 right{view[0][0], view[1][0], view[2][0]};
    const glm::vec3 up{view[0][1], view[1][1], view[2][1]};
    const glm::vec3 eye = f.camera->position;
    setSceneUniforms(particle, f, viewProj);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    for (const ParticleBatch& batch : f.particles) {
      if (batch.particles.empty()) continue;
      const auto& ps = batch.particles;
      order.resize(ps.size());
      std::iota(order.begin(), order.end(), 0u);
      // Adding light gives the same sum in whatever order, so only alpha-blended particles are
      // sorted, far to near.
      if (batch.blend == ParticleBlend::Alpha) {
        depths.resize(ps.size());
        for (std::size_t i = 0; i < ps.size(); ++i) {
          const glm::vec3 d = ps[i].position - eye;
          depths[i] = glm::dot(d, d);
        }
        std::sort(order.begin(), order.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return depths[a] > depths[b]; });
      }
      particleVerts.clear();
      for (std::uint32_t i : order) {
        const Particle& p = ps[i];
        // The half size turned by the particle's rotation: with size 2 and rotation 0, ax is
        // `right` and ay is `up`, and the corners lie one unit out along each.
        const float h = p.size * 0.5f;
        const float c = std::cos(p.rotation) * h, s = std::sin(p.rotation) * h;
        const glm::vec3 ax = right * c + up * s;
        const glm::vec3 ay = -right * s + up * c;
        const ParticleVertex v0{p.position - ax - ay, {0, 1}, p.color};
        const ParticleVertex v1{p.position + ax - ay, {1, 1}, p.color};
        const ParticleVertex v2{p.position + ax + ay, {1, 0}, p.color};
        const ParticleVertex v3{p.position - ax + ay, {0, 0}, p.color};
        particleVerts.insert(particleVerts.end(), {v0, v1, v2, v0, v2, v3});
      }
      // Giving the buffer new storage for each batch lets the driver keep the old data for the
      // draw before it, instead of waiting until that has been read.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVerts.size() * sizeof(ParticleVertex)),
                   particleVerts.data(), GL_STREAM_DRAW);
      const GlTexture* t = textures.get(batch.texture);
      glUniform1i(particle.loc("uUseTex"), t ? 1 : 0);
      if (t) glBindTexture(GL_TEXTURE_2D, t->id);
      const bool additive = batch.blend == ParticleBlend::Additive;
      glUniform1i(particle.loc("uAdditive"), additive ? 1 : 0);
      if (additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVerts.size()));
      stats.particles += static_cast<std::uint32_t>(ps.size());
    }
  }

  // Sets the members the passes read (viewProj for the planes and uniforms, frameNumber for
  // useMesh(), night for setGlow()) before the first mesh is drawn, and then runs the passes in
  // their fixed order.
  void drawScene(const RenderFrame& f, RenderStats& stats) {
    const CameraView& cam = *f.camera;
    // Taken from the full output and not from the scaled size, so a lower render scale does not
    // change the picture's proportions.
    const float aspect = static_cast<float>(viewport.x) / static_cast<float>(std::max(viewport.y, 1));
    viewProj = cam.viewProjection(aspect);
    // A mirrored view turns the winding of each triangle round. Without this switch, culling would
    // remove the faces turned to the viewer and leave the far ones.
    glFrontFace(cam.mirrored() ? GL_CW : GL_CCW);
    buildFrustum();
    // A new number puts the uniforms of all mesh variants out of date at once; useMesh() then sets
    // up those that are needed.
    ++frameNumber;
    night = f.night;
    mesh = nullptr;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    // Near to far lets the depth test reject hidden pixels before shading them.
    sortByDistance(f.opaque, cam.position, false);
    if (settings.instancing) drawOpaqueBatched(f, stats);
    else drawMeshes(f, f.opaque, order, false, stats);
    // The sky only shades what the scenery left uncovered.
    if (f.sky.enabled) {
      drawSky(f, viewProj);
      mesh = nullptr;  // the sky program is bound now
    }
    glDepthFunc(GL_LESS);

    if (!f.transparent.empty()) {
      sortByDistance(f.transparent, cam.position, true);
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      // See-through surfaces are tested against the scene's depth but write none, so one does not
      // cut away another that is drawn after it.
      glDepthMask(GL_FALSE);
      if (settings.instancing) drawTransparentBatched(f, stats);
      else drawMeshes(f, f.transparent, order, true, stats);
    }
    if (!f.particles.empty()) drawParticles(f, viewProj, stats);
    if (f.weather.rain > 0.0f) drawRain(f, stats);
    glDepthMask(GL_TRUE);
  }

  // ---- UI ---------------------------------------------------------------------------

  void pushQuad(GLuint texture, const std::optional<UiRect>& clip, glm::vec2 p0, glm::vec2 p1,
                glm::vec2 uv0, glm::vec2 uv1, const glm::vec4& color, glm::vec2 l0, glm::vec2 l1,
                const glm::vec4& params) {
    const std::array<glm::vec2, 4> uvs{uv0, glm::vec2{uv1.x, uv0.y}, uv1, glm::vec2{uv0.x, uv1.y}};
    pushQuad(texture, clip, p0, p1, uvs, color, l0, l1, params);
  }

  // uvs: the texture at the top left, top right, bottom right and bottom left corners.
  void pushQuad(GLuint texture, const std::optional<UiRect>& clip, glm::vec2 p0, glm::vec2 p1,
                const std::array<glm::vec2, 4>& uvs, const glm::vec4& color, glm::vec2 l0, glm::vec2 l1,
                const glm::vec4& params) {
    // A quad may join the last batch only, never an earlier one: the UI is painted in the order of
    // its commands, and a quad moved forward could end up under something it should cover.
    const bool sameClip = !uiBatches.empty() &&
        uiBatches.back().clip.has_value() == clip.has_value() &&
        (!clip || (uiBatches.back().clip->x == clip->x && uiBatches.back().clip->y == clip->y &&
                   uiBatches.back().clip->width == clip->width &&
                   uiBatches.back().clip->height == clip->height));
    // params.y carries the fill method as a number, so any method other than 0 sends the quad to
    // the fill program.
    const bool fill = params.y > 0.5f;
    if (uiBatches.empty() || uiBatches.back().texture != texture || uiBatches.back().fill != fill ||
        !sameClip) {
      // Each 4 vertices stand for 6 indices, so with 8 vertices already in the list the new batch
      // begins at index 12.
      uiBatches.push_back({texture, fill, static_cast<GLint>(uiVerts.size() / 4 * 6), 0, clip});
    }
    const UiVertex a{p0, uvs[0], color, l0, params};
    const UiVertex b{{p1.x, p0.y}, uvs[1], color, {l1.x, l0.y}, params};
    const UiVertex c{p1, uvs[2], color, l1, params};
    const UiVertex d{{p0.x, p1.y}, uvs[3], color, {l0.x, l1.y}, params};
    uiVerts.insert(uiVerts.end(), {a, b, c, d});
    uiBatches.back().count += 6;  // indices
  }

  // Makes one quad of an image, or up to nine of a sliced one. The local coordinates run from 0 to
  // 1 over the whole image even when it is cut in pieces, so a partial fill crosses the slices as
  // if they were one.
  void addImage(const UiImage& img, const std::optional<UiRect>& clip) {
    const UiRect& r = img.rect;
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    if (img.fill != FillMethod::None && img.fillAmount <= 0.0f) return;
    // Clear images (touch areas, faded-out hints) change no pixel, yet would
    // cost a blend of every pixel they cover: the look area is most of the screen.
    if (img.color.a <= 0.0f) return;
    const GlTexture* t = textures.get(img.texture);
    const GLuint tex = t ? t->id : white;
    const glm::vec4 params{0.0f, static_cast<float>(static_cast<int>(img.fill)),
                           std::clamp(img.fillAmount, 0.0f, 1.0f), img.fillInvert ? 1.0f : 0.0f};
    const glm::vec2 pos0{r.x, r.y}, size{r.width, r.height};
    const glm::vec2 uv0{img.uv.x, img.uv.y}, uvSize{img.uv.width, img.uv.height};
    // Slicing needs the texture's size, so an image whose texture is missing is drawn as a plain
    // quad whatever its borders. uvTurn applies to unsliced images only.
    const bool sliced = t && (img.sliceBorder != glm::vec4(0.0f));
    if (!sliced && img.uvTurn != 0.0f) {
      pushQuad(tex, clip, pos0, pos0 + size, uvCorners(img.uv, img.uvTurn), img.color, {0, 0}, {1, 1}, params);
      return;
    }
    if (!sliced) {
      pushQuad(tex, clip, pos0, pos0 + size, uv0, uv0 + uvSize, img.color, {0, 0}, {1, 1}, params);
      return;
    }
    // Columns and rows of the 9 pieces: corners keep their pixel size, shrinking
    // evenly when the rect is too small for both borders.
    const glm::vec2 texSize = glm::vec2(t->size);
    glm::vec2 b0{img.sliceBorder.x, img.sliceBorder.y};  // left, top
    glm::vec2 b1{img.sliceBorder.z, img.sliceBorder.w};  // right, bottom
    glm::vec2 s0 = b0 * img.sliceScale, s1 = b1 * img.sliceScale;
    for (int axis = 0; axis < 2; ++axis) {
      // Two borders of 30 in a rect 40 wide make a total of 60, so k is 2/3 and each border
      // shrinks to 20, leaving nothing for the middle.
      const float total = s0[axis] + s1[axis];
      if (total > size[axis] && total > 0.0f) {
        const float k = size[axis] / total;
        s0[axis] *= k;
        s1[axis] *= k;
      }
    }
    const float xs[4] = {pos0.x, pos0.x + s0.x, pos0.x + size.x - s1.x, pos0.x + size.x};
    const float ys[4] = {pos0.y, pos0.y + s0.y, pos0.y + size.y - s1.y, pos0.y + size.y};
    // The texture side uses the borders before scaling and squeezing, in texels, so a corner drawn
    // smaller still shows its whole piece of the texture.
    const float us[4] = {uv0.x, uv0.x + b0.x / texSize.x, uv0.x + uvSize.x - b1.x / texSize.x,
                         uv0.x + uvSize.x};
    const float vs[4] = {uv0.y, uv0.y + b0.y / texSize.y, uv0.y + uvSize.y - b1.y / texSize.y,
                         uv0.y + uvSize.y};
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        // Leaves out pieces of no size: the outer ones where a border is 0 and the middle where
        // the borders were squeezed together.
        if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
        const glm::vec2 l0{(xs[col] - pos0.x) / size.x, (ys[row] - pos0.y) / size.y};
        const glm::vec2 l1{(xs[col + 1] - pos0.x) / size.x, (ys[row + 1] - pos0.y) / size.y};
        pushQuad(tex, clip, {xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}, {us[col], vs[row]},
                 {us[col + 1], vs[row + 1]}, img.color, l0, l1, params);
      }
    }
  }

  // Lays the text out, makes sure its atlas is uploaded and pushes one quad for each glyph that
  // has pixels. The outline's copies go in first, so that the letters end up on top of them.
  void addText(const UiText& text, const std::optional<UiRect>& clip) {
    if (text.text.empty() || text.color.a <= 0.0f) return;
    TextStyle style;
    style.font = text.font;
    style.pixelSize = text.pixelSize;
    style.bold = text.bold;
    style.wrapWidth = text.wrap ? text.rect.width : 0.0f;
    const TextLayout layout = fonts.layout(text.text, style);
    if (!layout.font) return;
    const BakedFont& font = *layout.font;
    const GLuint tex = atlasTexture(font);
    float top = text.rect.y;
    // Text taller than its rect sticks out evenly above and below when centred: 30 in a height of
    // 20 starts 5 above the top.
    if (text.alignV == TextAlignV::Middle) top += (text.rect.height - layout.size.y) * 0.5f;
    if (text.alignV == TextAlignV::Bottom) top += text.rect.height - layout.size.y;
    const glm::vec4 params{1.0f, 0.0f, 1.0f, 0.0f};
    const BakedGlyph* space = &font.glyph(' ');
    auto glyphs = [&](glm::vec2 offset, const glm::vec4& colour) {
      for (std::size_t li = 0; li < layout.lines.size(); ++li) {
        const TextLine& line = layout.lines[li];
        float x = text.rect.x;
        if (text.alignH == TextAlignH::Center) x += (text.rect.width - line.width) * 0.5f;
        if (text.alignH == TextAlignH::Right) x += text.rect.width - line.width;
        // Whole-pixel baselines keep the glyph rows sharp.
        x = std::round(x) + offset.x;
        // The rounding is done before the offset is added. Outline offsets are whole pixels
        // themselves, so the copies stay as sharp as the letters.
        const float baseline = std::round(top + font.ascent + font.lineHeight * static_cast<float>(li)) + offset.y;
        for (std::size_t gi = line.first; gi < line.first + line.count; ++gi) {
          const PlacedGlyph& pg = layout.glyphs[gi];
          const BakedGlyph& g = *pg.glyph;
          // Spaces and glyphs without width have nothing to draw. The room they take is already in
          // the x of the glyphs that follow.
          if (&g == space || g.x1 <= g.x0) continue;
          pushQuad(tex, clip, {x + pg.x + g.x0, baseline + g.y0}, {x + pg.x + g.x1, baseline + g.y1},
                   {g.u0, g.v0}, {g.u1, g.v1}, colour, {0, 0}, {1, 1}, params);
        }
      }
    };
    if (text.outline.a > 0.0f) {
      // Eight copies round the glyph make the ring; a pixel per 16 of size keeps it in proportion.
      const float w = std::max(1.0f, std::round(font.pixelSize / 16.0f));
      // The ring is 1 pixel wide for fonts under 24 pixels and 2 at 32. With an outline the text
      // costs nine times its quads.
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx != 0 || dy != 0) glyphs({float(dx) * w, float(dy) * w}, text.outline);
        }
      }
    }
    glyphs({0.0f, 0.0f}, text.color);
  }

  // First turns the commands into quads, where a clip holds for what follows until the next
  // UiClip, and one without a rect lifts it. Then uploads the quads in one go and draws them batch
  // by batch.
  void drawUi(const RenderFrame& f, RenderStats& stats) {
    uiVerts.clear();
    uiBatches.clear();
    std::optional<UiRect> clip;
    for (const UiCommand& c : f.ui) {
      if (const auto* img = std::get_if<UiImage>(&c)) {
        addImage(*img, clip);
        ++stats.uiImages;
      } else if (const auto* txt = std::get_if<UiText>(&c)) {
        addText(*txt, clip);
        ++stats.uiTexts;
      } else if (const auto* cl = std::get_if<UiClip>(&c)) {
        clip = cl->rect;
      }
    }
    if (uiVerts.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Bottom and top are given the wrong way round on purpose: y then grows downwards from the top
    // left corner, in output pixels.
    const glm::mat4 proj = glm::ortho(0.0f, static_cast<float>(viewport.x),
                                      static_cast<float>(viewport.y), 0.0f, -1.0f, 1.0f);
    // `ui` comes last, so it is the bound one after the loop, which is what fillBound = false says
    // below.
    for (Program* p : {&uiFill, &ui}) {
      glUseProgram(p->id);
      glUniformMatrix4fv(p->loc("uProj"), 1, GL_FALSE, glm::value_ptr(proj));
      glUniform1i(p->loc("uTex"), 0);
    }
    bool fillBound = false;
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    // Reallocating every frame costs llvmpipe fresh pages each time; refill in place.
    const std::size_t bytes = uiVerts.size() * sizeof(UiVertex);
    if (bytes > uiVboBytes) {
      // Twice the size needed and at least 64 KiB, so that a screen that gains a few quads does
      // not outgrow it straight away.
      uiVboBytes = std::max<std::size_t>(bytes * 2, 64 * 1024);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVboBytes), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), uiVerts.data());
    const std::size_t quads = uiVerts.size() / 4;
    // The indices follow one pattern whatever the quads show, so they are written again only when
    // there are more quads than before. Quad 2 has the vertices 8 to 11 and the indices 8 9 10 8
    // 10 11.
    if (quads > uiQuadIndices) {
      uiQuadIndices = std::max<std::size_t>(quads * 2, 1024);
      std::vector<std::uint32_t> idx(uiQuadIndices * 6);
      for (std::size_t q = 0; q < uiQuadIndices; ++q) {
        const auto v = static_cast<std::uint32_t>(q * 4);
        const std::uint32_t six[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
        std::copy(six, six + 6, idx.begin() + static_cast<std::ptrdiff_t>(q * 6));
      }
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
                   idx.data(), GL_STATIC_DRAW);
    }
    for (const UiBatch& b : uiBatches) {
      if (b.clip) {
        glEnable(GL_SCISSOR_TEST);
        // Rounded outwards, so a pixel the clip covers in part is kept. GL counts scissor rows
        // from the bottom: a clip at y 10 with height 20 in an output 100 high starts at row 70.
        // The size is held at 0 or more because glScissor refuses negative ones.
        const int x = static_cast<int>(std::floor(b.clip->x));
        const int y = static_cast<int>(std::floor(b.clip->y));
        const int w = std::max(0, static_cast<int>(std::ceil(b.clip->x + b.clip->width)) - x);
        const int h = std::max(0, static_cast<int>(std::ceil(b.clip->y + b.clip->height)) - y);
        glScissor(x, viewport.y - (y + h), w, h);
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      // Switches program only when the kind changes, as most quads in a row tend to need the same
      // one.
      if (b.fill != fillBound) {
        glUseProgram(b.fill ? uiFill.id : ui.id);
        fillBound = b.fill;
      }
      glBindTexture(GL_TEXTURE_2D, b.texture);
      glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<std::size_t>(b.first) * sizeof(std::uint32_t)));
    }
    glDisable(GL_SCISSOR_TEST);
  }
};

// The GL context has to be current already, as init() starts with GL calls. Null means that a
// shader or the set-up failed, and the reason is in the log.
std::unique_ptr<GlRenderer> GlRenderer::create(GlRendererSettings settings) {
  auto impl = std::make_unique<Impl>();
  impl->settings = std::move(settings);
  if (!impl->settings.outputSize) {
    // Without a size function of its own the renderer takes GL's viewport at the time it is asked.
    impl->settings.outputSize = [] {
      GLint vp[4] = {};
      glGetIntegerv(GL_VIEWPORT, vp);
      return glm::ivec2(vp[2], vp[3]);
    };
  }
  if (!impl->init()) return nullptr;
  if (impl->settings.adaptiveScale) {
    RenderScaleSettings rs;
    rs.budgetSeconds = impl->settings.frameBudgetSeconds;
    // The lower limit of 0.25 is the one render() applies, so the control cannot choose a scale
    // that would then be drawn at another.
    rs.minScale = std::clamp(impl->settings.lowestAdaptiveScale, 0.25f, rs.maxScale);
    impl->scaleControl.emplace(rs, impl->settings.renderScale);
    // The control decides where it starts, so its scale is read back instead of taking the setting
    // as it was.
    impl->settings.renderScale = impl->scaleControl->scale();
  }
  log::info(std::string("renderer: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
            ", " + reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

// The size function keeps a reference to the window, so the window must outlive the renderer. A
// scale given here stays fixed; without one it starts at 1 and adapts.
std::unique_ptr<GlRenderer> GlRenderer::create(DesktopWindow& window, std::optional<float> fixedScale) {
  GlRendererSettings s;
  s.renderScale = fixedScale.value_or(1.0f);
  s.adaptiveScale = !fixedScale;
  s.outputSize = [&window] { return window.drawableSize(); };
  s.openGlEs = window.isOpenGlEs();
#ifdef __EMSCRIPTEN__
  s.openGlEs = true;  // WebGL2 is OpenGL ES 3.0, whichever profile the window asked for
  // A phone's page fills a big screen with few, slow shader cores: the scene may
  // go softer than a desktop's before the frame rate goes.
  s.lowestAdaptiveScale = 0.35f;
#endif
  return create(std::move(s));
}

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here and not in the header, because destroying the unique_ptr needs the full Impl.
GlRenderer::~GlRenderer() = default;

// Checks the mesh, works out its bounds, packs it and uploads it. Bad data is logged and gives
// back an empty handle. The checks come first because the bounds start from the first vertex.
MeshHandle GlRenderer::createMesh(const MeshData& data) {
  if (auto why = validateMesh(data)) {
    log::error("renderer: mesh '" + data.name + "' refused: " + *why);
    return {};
  }
  GlMesh m;
  glm::vec3 lo(data.vertices[0].position), hi(lo);
  for (const Vertex& v : data.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  m.centre = (lo + hi) * 0.5f;
  // The farthest vertex from the box's centre gives the radius, which is never larger than half
  // the box's diagonal and often less, so visible() can cull more.
  for (const Vertex& v : data.vertices) m.radius = std::max(m.radius, glm::length(v.position - m.centre));
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  m.emissive = glm::max(data.emissive, glm::vec3(0.0f));
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  // Packed vertices and short indices: the driver keeps its own copy of each buffer.
  const PackedVertices packed = packVertices(data.vertices);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.bytes.size()), packed.bytes.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m.ebo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  // When the indices fit in 16 bits they take half the memory. indexType records the choice, since
  // the draw calls and indexOffset() both depend on it.
  if (fitsShortIndices(data.indices)) {
    const std::vector<std::uint16_t> shorts(data.indices.begin(), data.indices.end());
    m.indexType = GL_UNSIGNED_SHORT;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shorts.size() * sizeof(std::uint16_t)),
                 shorts.data(), GL_STATIC_DRAW);
  } else {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
  }
  const auto at = [](std::uint32_t offset) { return reinterpret_cast<const void*>(std::uintptr_t(offset)); };
  const auto stride = static_cast<GLsizei>(packed.stride);
  setAttrib(0, 3, stride, PackedVertices::kPositionOffset);
  glEnableVertexAttribArray(1);
  // The normal is packed into one 32-bit number, 10 bits to a component, and GL scales it back to
  // -1..1. This packed type requires a size of 4 even though a normal has three parts.
  glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride, at(PackedVertices::kNormalOffset));
  glEnableVertexAttribArray(2);
  // Bytes need the normalising flag to arrive as 0 to 1; floats go through as they are.
  glVertexAttribPointer(2, 4, packed.colorBytes ? GL_UNSIGNED_BYTE : GL_FLOAT, packed.colorBytes ? GL_TRUE : GL_FALSE,
                        stride, at(PackedVertices::kColorOffset));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, packed.uvHalves ? GL_HALF_FLOAT : GL_FLOAT, GL_FALSE, stride, at(packed.uvOffset));
  // With the array unbound, a later index buffer binding cannot slip into this mesh's state.
  glBindVertexArray(0);
  return impl_->meshes.add(m);
}

// Does nothing when the pool has no mesh for the handle. Draws that still name it afterwards are
// counted as skipped by drawable().
void GlRenderer::destroyMesh(MeshHandle mesh) {
  if (auto m = impl_->meshes.remove(mesh)) {
    glDeleteVertexArrays(1, &m->vao);
    glDeleteBuffers(1, &m->vbo);
    glDeleteBuffers(1, &m->ebo);
  }
}

TextureHandle GlRenderer::createTexture(const ImageData& image, const TextureSettings& settings) {
  if (auto why = validateImage(image)) {
    log::error("renderer: texture refused: " + *why);
    return {};
  }
  GlTexture t;
  t.size = {image.width, image.height};
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, image.rgba.data());
  // Mipmaps change the minifying filter only, as GL has no mipmap filters for enlarging.
  const bool nearest = settings.filter == TextureFilter::Nearest;
  GLint minFilter = nearest ? GL_NEAREST : GL_LINEAR;
  if (settings.mipmaps) {
    glGenerateMipmap(GL_TEXTURE_2D);
    minFilter = nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode(settings.wrap));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode(settings.wrap));
  return impl_->textures.add(t);
}

void GlRenderer::destroyTexture(TextureHandle texture) {
  if (auto t = impl_->textures.remove(texture)) glDeleteTextures(1, &t->id);
}

// A handle that finds no texture gives a size of zero.
glm::ivec2 GlRenderer::textureSize(TextureHandle texture) const {
  const GlTexture* t = impl_->textures.get(texture);
  return t ? t->size : glm::ivec2(0);
}

FontHandle GlRenderer::loadFont(const std::string& regularPath, const std::string& boldPath) {
  return impl_->fonts.load(regularPath, boldPath);
}

// Asks the same font library that addText() lays out with, so measured and drawn text agree.
glm::vec2 GlRenderer::measureText(std::string_view utf8, const TextStyle& style) {
  return impl_->fonts.measure(utf8, style);
}

glm::ivec2 GlRenderer::outputSize() const { return impl_->settings.outputSize(); }

// Makes one whole frame: clears, draws the scene straight to the window or through the scaled
// target, then the UI at full size. Showing it is left to the caller.
void GlRenderer::render(const RenderFrame& frame) {
  Impl& r = *impl_;
  // The statistics start afresh each frame except for this count, which screenshot() reads to tell
  // whether anything has been drawn yet.
  const std::uint64_t frames = stats_.frames + 1;
  stats_ = {};
  stats_.frames = frames;
  r.dropRetiredAtlases();

  r.viewport = r.warmUpViewport.value_or(glm::max(outputSize(), glm::ivec2(1)));
  // glClear obeys both the scissor and the depth mask, and drawUi() leaves depth writes off, so
  // both are set back before the clears below.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, 1.0f);
  // At a scale of 0.75 an output of 1280x720 gives a scene of 960x540. Neither side falls below
  // one pixel.
  const float scale = std::clamp(r.settings.renderScale, 0.25f, 1.0f);
  const glm::ivec2 scaled =
      glm::max(glm::ivec2(glm::round(glm::vec2(r.viewport) * scale)), glm::ivec2(1));
  // Without a camera, at full size or when the target was refused, the frame goes straight to the
  // window. The target is made for the full output whatever the scale.
  if (frame.camera && scaled != r.viewport && r.ensureSceneTarget(r.viewport)) {
    glBindFramebuffer(GL_FRAMEBUFFER, r.sceneFbo);
    glViewport(0, 0, scaled.x, scaled.y);
    // The corner drawn, and a texel's border that the scaling filter may read.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, std::min(scaled.x + 1, r.viewport.x), std::min(scaled.y + 1, r.viewport.y));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    r.drawScene(frame, stats_);
    // Stretches the drawn corner over the window with linear filtering. Only colour is copied; the
    // UI is drawn without a depth test and does not miss the rest.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, scaled.x, scaled.y, 0, 0, r.viewport.x, r.viewport.y,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, r.viewport.x, r.viewport.y);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, r.viewport.x, r.viewport.y);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (frame.camera) r.drawScene(frame, stats_);
  }
  r.drawUi(frame, stats_);
  glBindVertexArray(0);

  if (const GLenum err = glGetError(); err != GL_NO_ERROR && !r.reportedGlError) {
    // Raised before logging and never lowered, so one line stands for all later errors too.
    r.reportedGlError = true;  // once: a per-frame error would flood the log
    log::error("renderer: GL error " + std::to_string(err) + " in a frame");
  }
}

// Reads the window's framebuffer at the size of the last frame, so it belongs after render() and
// before the swap: a swap may leave the back buffer's contents undefined.
ImageData GlRenderer::readPixels() const {
  const glm::ivec2 size = impl_->viewport.x > 0 ? impl_->viewport : outputSize();
  ImageData img;
  img.width = size.x;
  img.height = size.y;
  img.rgba.resize(static_cast<std::size_t>(size.x) * size.y * 4);
  if (img.rgba.empty()) return img;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  // GL's rows run bottom to top.
  const std::size_t stride = static_cast<std::size_t>(size.x) * 4;
  std::vector<std::uint8_t> row(stride);
  // Swaps the rows from the outside in; with an odd height the middle row is already in place.
  for (int y = 0; y < size.y / 2; ++y) {
    std::uint8_t* a = img.rgba.data() + y * stride;
    std::uint8_t* b = img.rgba.data() + (size.y - 1 - y) * stride;
    std::copy(a, a + stride, row.data());
    std::copy(b, b + stride, a);
    std::copy(row.data(), row.data() + stride, b);
  }
  // Blending leaves other values in the framebuffer's alpha, which would make parts of a saved
  // picture see-through.
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

bool GlRenderer::screenshot(const std::string& path) {
  if (stats_.frames == 0) {
    log::error("renderer: screenshot before any frame was rendered: " + path);
    return false;
  }
  return writePngFile(path, readPixels());
}

// After glFinish() the drawing behind each fence is done, so they can be deleted without waiting
// for them.
void GlRenderer::finish() {
  glFinish();
  for (GLsync f : impl_->fences) glDeleteSync(f);
  impl_->fences.clear();
}

// Uploads the atlases asked for, then renders small made-up frames that go through the usual
// states, and puts the scale and statistics back as they were. The meshes and textures it makes
// are its own and are destroyed at the end.
void GlRenderer::warmUp(const WarmUpRequest& request) {
  Impl& r = *impl_;
  for (float size : request.textPixelSizes) {
    for (bool bold : {false, true}) {
      if (const BakedFont* f = r.fonts.baked({}, bold, size)) (void)r.atlasTexture(*f);
    }
  }

  // A frame that uses every state the game's frames do, drawn for real: the
  // driver builds its shader variants on first use of each combination.
  MeshData quad;
  quad.name = "warm-up quad";
  for (const glm::vec2 p : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
    quad.vertices.push_back(Vertex{glm::vec3(p, 0.0f), glm::vec3(0, 0, 1), glm::vec4(1.0f), p * 0.5f + 0.5f});
  }
  quad.indices = {0, 1, 2, 0, 2, 3};
  const MeshHandle mesh = createMesh(quad);
  // The driver builds its texture code (mipmap generation included) apart for
  // sides that are a power of two and sides that are not: art comes in both.
  std::vector<TextureHandle> texs;
  for (const glm::ivec2 size : {glm::ivec2(4, 4), glm::ivec2(4, 3), glm::ivec2(3, 4), glm::ivec2(3, 3)}) {
    ImageData img;
    img.width = size.x;
    img.height = size.y;
    img.rgba.assign(std::size_t(size.x) * std::size_t(size.y) * 4, 255);
    texs.push_back(createTexture(img));
  }

  RenderFrame f;
  f.fog.mode = FogMode::Linear;
  f.weather.rain = request.rain ? 1.0f : 0.0f;
  // Three units down the negative z axis, in front of the unturned camera used below. Behind it,
  // visible() would cull the quad and nothing would be drawn.
  const glm::mat4 in = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -3));
  for (bool twoSided : {false, true}) {
    f.opaque.push_back(MeshDraw{mesh, in, {}, glm::vec4(1.0f), twoSided});
    f.opaque.push_back(MeshDraw{mesh, in, {}, glm::vec4(1.0f), twoSided, 0.5f});
    f.transparent.push_back(TransparentDraw{mesh, in, {}, glm::vec4(1.0f), 0.5f, twoSided});
    for (TextureHandle tex : texs) {
      f.opaque.push_back(MeshDraw{mesh, in, tex, glm::vec4(1.0f), twoSided});
      f.opaque.push_back(MeshDraw{mesh, in, tex, glm::vec4(1.0f), twoSided, 0.5f});
      f.transparent.push_back(TransparentDraw{mesh, in, tex, glm::vec4(1.0f), 0.5f, twoSided});
    }
  }
  const std::vector<Particle> two{Particle{glm::vec3(0, 0, -3), 1.0f}, Particle{glm::vec3(0, 0, -2.5f), 1.0f}};
  for (ParticleBlend blend : {ParticleBlend::Alpha, ParticleBlend::Additive}) {
    f.particles.push_back(ParticleBatch{blend, {}, two});
    for (TextureHandle t : texs) f.particles.push_back(ParticleBatch{blend, t, two});
  }
  UiImage plain;
  plain.rect = {0, 0, 32, 32};
  // Draws the plain image once whole and once clipped, then lifts the clip so that the images
  // after it are drawn in full.
  f.ui.insert(f.ui.end(), {plain, UiClip{UiRect{0, 0, 16, 16}}, plain, UiClip{}});
  for (TextureHandle tex : texs) {
    UiImage textured = plain;
    textured.texture = tex;
    UiImage filled = textured;
    filled.fill = FillMethod::Radial;
    filled.fillAmount = 0.5f;
    f.ui.insert(f.ui.end(), {textured, filled});
  }
  UiText text;
  text.rect = {0, 0, 64, 32};
  text.text = "Warm";
  f.ui.push_back(text);
  text.bold = true;
  f.ui.push_back(text);

  // render() overwrites the statistics, the frame count included; putting them back keeps these
  // frames from counting as the game's.
  const RenderStats kept = stats_;
  const float scale = r.settings.renderScale;
  // Both ways round (the game's view is mirrored), to the screen and, when the
  // scale may change, through the offscreen target (made small here and let go
  // after: a full-size one is made only once the scale first drops).
  // Sides that are not powers of two, as a window's are: the scaled target
  // is read through the driver's texture code, built apart for such sides.
  r.warmUpViewport = glm::ivec2(80, 45);
  for (float s : {1.0f, 0.75f}) {
    // With a scale fixed at full size the offscreen target is not going to be used, so warming it
    // up is skipped.
    if (s < 1.0f && !r.scaleControl && scale >= 1.0f) continue;
    r.settings.renderScale = s;
    for (float mirror : {1.0f, -1.0f}) {
      CameraView cam;
      // A scale of -1 along x mirrors the view, which takes drawScene() through the other winding.
      cam.view = glm::scale(glm::mat4(1.0f), glm::vec3(mirror, 1.0f, 1.0f));
      f.camera = cam;
      render(f);
    }
  }
  r.settings.renderScale = scale;
  r.warmUpViewport.reset();
  r.releaseSceneTarget();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFinish();
  stats_ = kept;
  destroyMesh(mesh);
  for (TextureHandle tex : texs) destroyTexture(tex);
}

// To be called once a frame after the swap, with the seconds the frame's own work took. It holds
// the loop back until older frames are drawn, and lets the scale control see the full cost.
void GlRenderer::framePresented(double workSeconds) {
  Impl& r = *impl_;
  // A swap does not wait for the drawing on offscreen and software drivers: without
  // this, submitted frames queue up (memory) and then stall the game for seconds.
  constexpr std::size_t kFramesAhead = 1;
  const auto start = std::chrono::steady_clock::now();
#ifndef __EMSCRIPTEN__
  // A page cannot wait for the GPU; the browser keeps its frames from queueing up.
  if (GLsync f = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) r.fences.push_back(f);
#endif
  // With one frame allowed ahead, the fence just added may stay open, while the frame before it
  // has to be finished.
  while (r.fences.size() > kFramesAhead) {
    GLsync oldest = r.fences.front();
    r.fences.pop_front();
    // The timeout is in nanoseconds, so this is one second, repeated as long as it runs out. The
    // flush on the first wait sends the fence to the GPU; left in the queue, it might never be
    // reached.
    GLenum state = glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
    while (state == GL_TIMEOUT_EXPIRED) state = glClientWaitSync(oldest, 0, 1'000'000'000);
    glDeleteSync(oldest);
  }
  // The wait counts as part of the frame's cost: 8 ms of work and 6 ms of waiting are reported as
  // 14 ms, so slow drawing lowers the scale even when the game's own work is short.
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (r.scaleControl) r.settings.renderScale = r.scaleControl->addFrame(workSeconds + waited);
}

void GlRenderer::setRenderScale(float scale) {
  impl_->settings.renderScale = std::clamp(scale, 0.25f, 1.0f);
  impl_->scaleControl.reset();  // a scale set by hand stays
}

float GlRenderer::renderScale() const { return impl_->settings.renderScale; }

}  // namespace bt
