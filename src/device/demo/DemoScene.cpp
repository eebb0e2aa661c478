/*
 * Generates a small outdoor scene on the CPU and fills a RenderFrame with it, covering opaque,
 * transparent, particle and UI drawing. The constructor uploads the generated meshes and images
 * and lays out the fixed objects once; fill() copies those lists and works out the camera and
 * particles from t alone, so equal arguments give equal frames. terrainHeight() serves both the
 * ground mesh and the placing of objects, which keeps the two in step. The destructor gives the
 * handles back, so the renderer must outlive the scene.
 */
#include "device/demo/DemoScene.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <glm/gtc/matrix_transform.hpp>

namespace bt::demo {

namespace {

constexpr float kPi = 3.14159265f;

// Winds the triangle so its face normal points away from `inside`: back-face culling
// then keeps the outer side whatever order the generator listed the corners in.
void addFlatTriangle(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 color,
                     glm::vec3 inside) {
  glm::vec3 n = glm::cross(b - a, c - a);
  if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0.0f) {
    std::swap(b, c);
    n = -n;
  }
  // The corners must span an area: a zero-length normal would turn into NaN here.
  n = glm::normalize(n);
  // Three vertices of its own per triangle, none shared, so each face keeps a single normal and
  // looks flat. The texture coordinates are simply x and z.
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({a, n, color, {a.x, a.z}});
  m.vertices.push_back({b, n, color, {b.x, b.z}});
  m.vertices.push_back({c, n, color, {c.x, c.z}});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

// Repeatable noise in 0..1: the same pair gives the same value on every run. The arithmetic is
// unsigned because it is meant to wrap, which would be undefined for int; negative inputs convert
// cleanly too. The low 16 bits make the result, and hash(0, 0) is 0.
float hash(int x, int z) {
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(z) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

}  // namespace

// Stays within 0.75 * bump either way, so within 2.25 for a bump of 3, and is exactly 0 at the
// origin, where the scene puts its cube.
float terrainHeight(float x, float z, float bump) {
  return bump * (0.5f * std::sin(x * 0.11f) * std::cos(z * 0.09f) +
                 0.25f * std::sin(x * 0.31f + z * 0.17f));
}

// A square grid centred on the origin with two triangles per cell: 48 cells a side give 4608
// triangles and, as none share vertices, 13824 vertices.
MeshData makeTerrain(float size, int cells, float bump) {
  MeshData m;
  m.name = "terrain";
  const float step = size / static_cast<float>(cells);
  const float h0 = -size * 0.5f;
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) {
      // Corners are computed from their index, not by adding up steps, so neighbouring cells get
      // identical positions and no cracks open between them.
      auto p = [&](int i, int j) {
        const float px = h0 + static_cast<float>(i) * step, pz = h0 + static_cast<float>(j) * step;
        return glm::vec3(px, terrainHeight(px, pz, bump), pz);
      };
      // Brightness per cell, from 0.85 to 1.0, so the flat grass colours don't look uniform.
      const float shade = 0.85f + 0.15f * hash(x, z);
      const glm::vec4 grass{0.32f * shade, 0.62f * shade, 0.22f * shade, 1.0f};
      const glm::vec4 grass2{0.28f * shade, 0.56f * shade, 0.2f * shade, 1.0f};
      // A point far underneath serves as the inside, which makes every ground triangle face up.
      const glm::vec3 below = p(x, z) - glm::vec3(0, 100, 0);
      addFlatTriangle(m, p(x, z), p(x, z + 1), p(x + 1, z + 1), grass, below);
      addFlatTriangle(m, p(x, z), p(x + 1, z + 1), p(x + 1, z), grass2, below);
    }
  }
  return m;
}

// Each face has its own four vertices, 24 in all, because normals and colours differ between faces
// that meet at a corner.
MeshData makeCube(float edge) {
  MeshData m;
  m.name = "cube";
  const float h = edge * 0.5f;
  const glm::vec4 colors[6] = {{0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.8f, 0.3f, 1}, {0.2f, 0.4f, 0.95f, 1},
                               {0.95f, 0.85f, 0.2f, 1}, {0.9f, 0.4f, 0.9f, 1}, {0.2f, 0.85f, 0.9f, 1}};
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int f = 0; f < 6; ++f) {
    const glm::vec3 n = normals[f];
    // u must not be parallel to n, or the cross product is zero and the face collapses to a line.
    // The top and bottom faces therefore take X, the others Y.
    const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 v = glm::cross(n, u);
    const glm::vec3 c = n * h;
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const glm::vec3 corners[4] = {c - u * h - v * h, c + u * h - v * h, c + u * h + v * h,
                                  c - u * h + v * h};
    for (int i = 0; i < 4; ++i) m.vertices.push_back({corners[i], n, colors[f], uvs[i]});
    // Counter-clockwise seen from outside.
    if (glm::dot(glm::cross(corners[1] - corners[0], corners[2] - corners[0]), n) > 0) {
      m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    } else {
      m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
  }
  return m;
}

// The trunk stands on y = 0, so a placed tree needs no offset. The foliage ends a little above the
// given height: the last cone starts at 0.28 + 0.4 of it and is 0.38 tall, so a height of 7
// reaches 7.42.
MeshData makeTree(int sides, float height, glm::vec4 leaves) {
  MeshData m;
  m.name = "tree";
  const glm::vec4 bark{0.45f, 0.3f, 0.18f, 1.0f};
  const float trunkR = height * 0.06f, trunkH = height * 0.35f;
  auto ring = [&](float a, float r, float y) { return glm::vec3(std::cos(a) * r, y, std::sin(a) * r); };
  for (int i = 0; i < sides; ++i) {
    // The float factor comes first, so the division isn't an integer one; i / sides on its own
    // would be 0 for every i here. With 8 sides, i = 1 gives 0.785.
    const float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
    const glm::vec3 b0 = ring(a0, trunkR, 0), b1 = ring(a1, trunkR, 0);
    const glm::vec3 t0 = ring(a0, trunkR, trunkH), t1 = ring(a1, trunkR, trunkH);
    // Any point on the trunk's axis will do as the inside for its upright faces.
    const glm::vec3 axis{0, trunkH * 0.5f, 0};
    addFlatTriangle(m, b0, t0, t1, bark, axis);
    addFlatTriangle(m, b0, t1, b1, bark, axis);
  }
  // Three stacked cones of foliage, closed underneath.
  for (int layer = 0; layer < 3; ++layer) {
    // Cones start 0.2 of the height apart but are 0.38 tall, so they overlap without gaps. The
    // first begins at 80% of the trunk, which hides the trunk's open top.
    const float y0 = trunkH * 0.8f + layer * height * 0.2f;
    const float r = height * (0.32f - layer * 0.07f);
    const float top = y0 + height * 0.38f;
    const float tone = 1.0f - 0.1f * layer;
    const glm::vec4 c{leaves.r * tone, leaves.g * tone, leaves.b * tone, 1.0f};
    const glm::vec3 apex{0, top, 0}, centre{0, y0 + 0.3f * (top - y0), 0};
    for (int i = 0; i < sides; ++i) {
      const float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
      const glm::vec3 p0 = ring(a0, r, y0), p1 = ring(a1, r, y0);
      // At 45% of the way up, a cone has 0.55 of its base radius. Using that full radius halfway
      // between two corners puts the point slightly outside the flat side, so the side breaks into
      // three facets that catch light differently.
      const glm::vec3 pm = ring((a0 + a1) * 0.5f, r * 0.55f, y0 + 0.45f * (top - y0));
      addFlatTriangle(m, p0, pm, p1, c, centre);
      addFlatTriangle(m, p0, apex, pm, c * glm::vec4(0.92f, 0.95f, 0.92f, 1.0f), centre);
      addFlatTriangle(m, pm, apex, p1, c * glm::vec4(0.96f, 1.0f, 0.96f, 1.0f), centre);
      // The underside: the reference point sits above it, so the face points down, and the darker
      // colour suggests shade.
      addFlatTriangle(m, p0, p1, glm::vec3(0, y0, 0), c * glm::vec4(0.7f, 0.7f, 0.7f, 1.0f), glm::vec3(0, y0 + 1, 0));
    }
  }
  return m;
}

// Each pass turns one triangle into four, so 8 faces become 8 * 4^subdivisions: three passes give
// 512. Raise the count with care.
MeshData makeRock(int subdivisions, float radius, unsigned seed) {
  // An octahedron, subdivided and pushed out to a lumpy sphere.
  std::vector<glm::vec3> tris = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0},   {0, 1, 0}, {1, 0, 0}, {0, 0, -1},
                                 {0, 1, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1},
                                 {0, -1, 0}, {1, 0, 0}, {0, 0, 1},  {0, -1, 0}, {0, 0, -1}, {1, 0, 0},
                                 {0, -1, 0}, {-1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}};
  for (int s = 0; s < subdivisions; ++s) {
    std::vector<glm::vec3> next;
    for (std::size_t i = 0; i < tris.size(); i += 3) {
      const glm::vec3 a = tris[i], b = tris[i + 1], c = tris[i + 2];
      // Normalising the sum puts the edge's midpoint on the unit sphere, with no need to halve it
      // first. The two corners of an edge are never opposite points, so the sum isn't zero.
      const glm::vec3 ab = glm::normalize(a + b), bc = glm::normalize(b + c), ca = glm::normalize(c + a);
      // One triangle at each old corner, then the one in the middle.
      next.insert(next.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
    }
    tris = std::move(next);
  }
  auto bump = [&](glm::vec3 p) {
    // Same point, same bump, so faces stay joined.
    const int k = static_cast<int>(std::lround(p.x * 97 + p.y * 131 + p.z * 173));
    // Scales each point by 0.85 to 1.15 times the radius, then flattens the height to 70%. Points
    // that happen to share a key only share a bump, which does no harm.
    return p * radius * (0.85f + 0.3f * hash(k, static_cast<int>(seed))) * glm::vec3(1, 0.7f, 1);
  };
  MeshData m;
  m.name = "rock";
  const glm::vec4 grey{0.55f, 0.53f, 0.5f, 1.0f};
  for (std::size_t i = 0; i < tris.size(); i += 3) {
    addFlatTriangle(m, bump(tris[i]), bump(tris[i + 1]), bump(tris[i + 2]), grey, glm::vec3(0));
  }
  return m;
}

// A fan lying in the XZ plane: vertex 0 is the centre, 1 to sides are the rim.
MeshData makeDisc(int sides, float radius) {
  MeshData m;
  m.name = "disc";
  m.vertices.push_back({{0, 0, 0}, {0, 1, 0}, {1, 1, 1, 1}, {0.5f, 0.5f}});
  for (int i = 0; i < sides; ++i) {
    const float a = 2 * kPi * i / sides;
    // Soft edge: the rim fades out through the vertex alpha.
    m.vertices.push_back({{std::cos(a) * radius, 0, std::sin(a) * radius}, {0, 1, 0}, {1, 1, 1, 0}, {0, 0}});
  }
  for (int i = 0; i < sides; ++i) {
    // The modulo closes the fan: with 16 sides the last step joins rim vertex 16 to vertex 1.
    const auto a = static_cast<std::uint32_t>(1 + i), b = static_cast<std::uint32_t>(1 + (i + 1) % sides);
    // Angles grow from X towards Z, which is clockwise seen from above, so b goes before a to make
    // the disc face up.
    m.indices.insert(m.indices.end(), {0u, b, a});
  }
  return m;
}

ImageData makeChecker(int size, int cells, glm::vec4 a, glm::vec4 b) {
  ImageData img;
  img.width = img.height = size;
  img.rgba.resize(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Multiplying before dividing keeps the integer result exact enough for any size: at 64
      // pixels and 8 cells, x = 7 gives cell 0 and x = 8 gives cell 1. The first cell takes colour
      // b. An even cell count lets the pattern repeat without a seam.
      const bool odd = ((x * cells / size) + (y * cells / size)) % 2 != 0;
      const glm::vec4 c = odd ? a : b;
      // The colour parts must lie in 0..1, as the cast to a byte doesn't clamp.
      for (int k = 0; k < 4; ++k) {
        img.rgba[(static_cast<std::size_t>(y) * size + x) * 4 + k] =
            static_cast<std::uint8_t>(std::lround(c[k] * 255.0f));
      }
    }
  }
  return img;
}

namespace {

// coverage takes a pixel centre and returns how far inside the shape it lies, in pixels; clamping
// that to 0..1 gives a smooth edge one pixel wide.
ImageData shapeImage(int size, const auto& coverage) {
  ImageData img;
  img.width = img.height = size;
  // Clear pixels are white too, so linear filtering doesn't pull dark colour into the edge, and a
  // tint shows unchanged.
  img.rgba.assign(static_cast<std::size_t>(size) * size * 4, 255);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float a = std::clamp(coverage(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
      img.rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] =
          static_cast<std::uint8_t>(std::lround(a * 255.0f));
    }
  }
  return img;
}

}  // namespace

// A pixel centre right on the circle gets 0.5, one half a pixel further in gets 1, and half a
// pixel further out 0.
ImageData makeDiscImage(int size) {
  const float r = size * 0.5f;
  return shapeImage(size, [&](float x, float y) {
    return r - std::hypot(x - r, y - r) + 0.5f;
  });
}

// Measures from the nearest point of an inner rectangle shrunk by the radius, so only the corners
// are curved. For size 32 and radius 12 that rectangle spans 12 to 20: the pixel at (0.5, 16.5) is
// 11.5 away and solid, the one at (0.5, 0.5) is 16.3 away and clear. The radius may not exceed
// half the size, or std::clamp gets its bounds reversed.
ImageData makeRoundedRectImage(int size, int radius) {
  const float s = static_cast<float>(size), rad = static_cast<float>(radius);
  return shapeImage(size, [&](float x, float y) {
    const float cx = std::clamp(x, rad, s - rad), cy = std::clamp(y, rad, s - rad);
    return rad - std::hypot(x - cx, y - cy) + 0.5f;
  });
}

DemoScene::DemoScene(IRenderer& renderer, const SceneSettings& settings)
    : renderer_(renderer), settings_(settings) {
  // The mesh and every placement below must use the same bump, or objects would float or sink.
  constexpr float kBump = 3.0f;
  const MeshData terrain = makeTerrain(160.0f, 48, kBump);
  const MeshData cube = makeCube(1.6f);
  const MeshData tree = makeTree(settings.treeSides, 7.0f, {0.18f, 0.5f, 0.2f, 1});
  const MeshData palm = makeTree(settings.treeSides, 5.0f, {0.35f, 0.62f, 0.18f, 1});
  const MeshData rock = makeRock(3, 1.0f, 7);
  terrain_ = renderer.createMesh(terrain);
  cube_ = renderer.createMesh(cube);
  tree_ = renderer.createMesh(tree);
  palm_ = renderer.createMesh(palm);
  rock_ = renderer.createMesh(rock);
  shadow_ = renderer.createMesh(makeDisc(16, 1.0f));
  checker_ = renderer.createTexture(
      makeChecker(64, 8, {1, 1, 1, 1}, {0.75f, 0.75f, 0.8f, 1}),
      {TextureFilter::Nearest, TextureWrap::Repeat, true});
  disc_ = renderer.createTexture(makeDiscImage(64), {TextureFilter::Linear, TextureWrap::Clamp, true});
  rounded_ = renderer.createTexture(makeRoundedRectImage(32, 12),
                                    {TextureFilter::Linear, TextureWrap::Clamp, false});

  auto tri = [](const MeshData& m) { return static_cast<std::uint32_t>(m.indices.size() / 3); };
  statics_.push_back({terrain_, glm::mat4(1.0f), {}, glm::vec4(1.0f)});
  // triangles_ counts the static meshes only; the shadows aren't added.
  triangles_ += tri(terrain);
  auto at = [&](float x, float z, float scale, float turn) {
    // Applied right to left: scale, turn, then move. Sinking by 0.1 hides gaps under objects on a
    // slope. The cube's extra lift of 0.9 leaves its centre at 0.8, half its 1.6 edge, so it rests
    // on the ground.
    glm::mat4 w = glm::translate(glm::mat4(1.0f), {x, terrainHeight(x, z, kBump) - 0.1f, z});
    w = glm::rotate(w, turn, {0, 1, 0});
    return glm::scale(w, glm::vec3(scale));
  };
  auto shadowAt = [&](float x, float z, float r) {
    // Lifted a little so the shadow doesn't flicker against the ground at the same depth.
    glm::mat4 w = glm::translate(glm::mat4(1.0f), {x, terrainHeight(x, z, kBump) + 0.06f, z});
    shadows_.push_back({.mesh = shadow_, .world = glm::scale(w, {r, 1, r}), .tint = {0, 0, 0, 1}, .alpha = 0.45f});
  };
  // A fixed seed keeps the layout the same from run to run. Positions depend on the order of the
  // draws, so an extra one shifts everything placed after it.
  std::mt19937 rng(42);
  std::uniform_real_distribution<float> pos(-60.0f, 60.0f), turn(0.0f, 6.28f), scale(0.7f, 1.4f);
  for (int i = 0; i < settings.trees; ++i) {
    float x = pos(rng), z = pos(rng);
    // Only trees near the centre on both axes move, from x in -6..6 to 6..18: x = -5 becomes 7.
    if (std::abs(x) < 6 && std::abs(z) < 6) x += 12;  // keep the clearing around the cube
    const float s = scale(rng);
    statics_.push_back({i % 3 == 0 ? palm_ : tree_, at(x, z, s, turn(rng)), {}, glm::vec4(1.0f)});
    // Must use the same test as the line above, or the count goes wrong.
    triangles_ += tri(i % 3 == 0 ? palm : tree);
    shadowAt(x, z, 1.6f * s);
  }
  for (int i = 0; i < settings.rocks; ++i) {
    const float x = pos(rng), z = pos(rng), s = scale(rng);
    statics_.push_back({rock_, at(x, z, s, turn(rng)), {}, glm::vec4(1.0f)});
    triangles_ += tri(rock);
  }
  // The checker-textured cube in the middle, tinted warm.
  statics_.push_back({cube_, at(0, 0, 1.0f, 0.5f) * glm::translate(glm::mat4(1.0f), {0, 0.9f, 0}),
                      checker_, glm::vec4(1.0f, 0.95f, 0.9f, 1.0f)});
  triangles_ += tri(cube);
  shadowAt(0, 0, 1.6f);
}

DemoScene::~DemoScene() {
  for (MeshHandle m : {terrain_, cube_, tree_, palm_, rock_, shadow_}) renderer_.destroyMesh(m);
  for (TextureHandle t : {checker_, disc_, rounded_}) renderer_.destroyTexture(t);
}

// The frame is cleared first, so one object can be refilled each time. size is the output in
// pixels and only places the UI.
void DemoScene::fill(RenderFrame& frame, float t, glm::ivec2 size) const {
  frame.clear();
  // The camera circles the target, taking 2 pi / 0.1, about 63 units of t, for a full turn. Its
  // height of 3.0 is above the 2.25 the terrain can reach.
  const float a = 0.6f + t * 0.1f;
  const glm::vec3 target{0.0f, 1.4f, 0.0f};
  const glm::vec3 eye = target + glm::vec3(std::cos(a) * 9.0f, 1.6f, std::sin(a) * 9.0f);
  CameraView cam;
  cam.view = glm::lookAt(eye, target, {0, 1, 0});
  // Has to agree with the eye used for the view matrix.
  cam.position = eye;
  cam.verticalFovDegrees = 55.0f;
  // Far enough for the whole ground: its corners are 113 from the centre and the camera stays
  // about 9 from it.
  cam.farPlane = 200.0f;
  frame.camera = cam;
  frame.sun = {{-0.5f, -1.0f, -0.35f}, {1.0f, 0.95f, 0.85f}, 1.0f};
  frame.ambient = {0.42f, 0.45f, 0.52f};
  // The fog colour is repeated in the sky below; change both together, or distant ground stands
  // out against the sky.
  frame.fog = {FogMode::Linear, {0.72f, 0.82f, 0.9f}, 15.0f, 90.0f, 0.0f};
  frame.sky = {true, {0.22f, 0.45f, 0.85f}, {0.72f, 0.82f, 0.9f}, 0.6f};
  frame.opaque = statics_;
  // A copy, so the box added next doesn't pile up in shadows_ from frame to frame.
  frame.transparent = shadows_;
  // A ghostly glass box beside the cube, to show blending.
  frame.transparent.push_back({cube_, glm::scale(glm::translate(glm::mat4(1.0f), {2.4f, 1.2f, -1.0f}),
                                                 glm::vec3(0.8f)),
                               {}, glm::vec4(0.6f, 0.9f, 1.0f, 1.0f), 0.45f});

  ParticleBatch fireflies;
  fireflies.blend = ParticleBlend::Additive;
  ParticleBatch dust;
  dust.blend = ParticleBlend::Alpha;
  for (int i = 0; i < settings_.particles; ++i) {
    const float fi = static_cast<float>(i);
    // Steps of 0.618, kept as a fraction, spread the radii evenly over 1.5 to 5.5 without random
    // numbers: i = 1 gives 3.97 and i = 2 gives 2.44.
    const float r = 1.5f + std::fmod(fi * 0.618f, 1.0f) * 4.0f;
    // Turning by about 137.5 degrees from one particle to the next avoids visible spokes; t makes
    // the whole cloud swirl.
    const float ang = fi * 2.399f + t * 0.3f;
    // Each particle climbs from 0.6 to 3.6, then wraps to the bottom.
    const glm::vec3 p{std::cos(ang) * r, 0.6f + std::fmod(fi * 0.37f + t * 0.2f, 3.0f), std::sin(ang) * r};
    if (i % 2 == 0) fireflies.particles.push_back({p, 0.22f, {1.0f, 0.8f, 0.3f, 0.9f}, 0});
    else dust.particles.push_back({p, 0.3f, {0.95f, 0.95f, 0.9f, 0.5f}, 0});
  }
  // The blend mode belongs to a batch, so the two kinds can't share one.
  frame.particles = {std::move(fireflies), std::move(dust)};

  if (!settings_.ui) return;
  frame.ui.push_back(UiImage{.rect = kPanel, .color = kPanelColor});
  frame.ui.push_back(UiText{.rect = kTitle, .text = "Burrowtide", .pixelSize = 32, .color = kTitleColor,
                            .alignH = TextAlignH::Center, .alignV = TextAlignV::Middle,
                            .wrap = false, .bold = true});
  frame.ui.push_back(UiText{.rect = {60, 100, 380, 100},
                            .text = "Find the lost burrow before the tide comes in. Collect the "
                                    "berries and watch out for snakes!",
                            .pixelSize = 18});
  // A progress bar and a radial timer, to show the fills.
  const float barW = 300.0f;
  // The dark track goes in first, since later UI entries are drawn over earlier ones.
  frame.ui.push_back(UiImage{.rect = {60.0f, 190.0f, barW, 14.0f}, .color = {0, 0, 0, 0.5f}});
  UiImage bar{.rect = {60.0f, 190.0f, barW, 14.0f}, .color = {0.95f, 0.6f, 0.15f, 1}};
  bar.fill = FillMethod::Horizontal;
  // The rectangle keeps its full size and the fill cuts it: 0.65 shows 195 of the 300 pixels.
  bar.fillAmount = 0.65f;
  frame.ui.push_back(bar);
  // Measured from the bottom right corner, leaving 30 pixels of margin: at 1280x720 it starts at
  // (1170, 610).
  const UiRect timerRect{static_cast<float>(size.x) - 110.0f, static_cast<float>(size.y) - 110.0f, 80, 80};
  frame.ui.push_back(UiImage{.rect = timerRect, .color = {0, 0, 0, 0.4f}, .texture = disc_});
  UiImage timer{.rect = timerRect, .color = {0.95f, 0.3f, 0.3f, 0.9f}, .texture = disc_};
  timer.fill = FillMethod::Radial;
  timer.fillAmount = 0.7f;
  frame.ui.push_back(timer);
  frame.ui.push_back(UiText{.rect = timerRect, .text = "42", .pixelSize = 28,
                            .alignH = TextAlignH::Center, .alignV = TextAlignV::Middle,
                            .wrap = false, .bold = true});
  // A labelled test creative, as the ads service draws them, at the top right.
  const UiRect banner{static_cast<float>(size.x) - 340.0f, 20.0f, 320.0f, 50.0f};
  frame.ui.push_back(UiImage{.rect = banner, .color = {0.95f, 0.95f, 0.95f, 1}});
  frame.ui.push_back(UiText{.rect = banner, .text = "Test Ad 320x50", .pixelSize = 20,
                            .color = {0.1f, 0.1f, 0.1f, 1}, .alignH = TextAlignH::Center,
                            .alignV = TextAlignV::Middle, .wrap = false});
  // A rounded button from a 32 px source: 9-slice keeps its corners round at any size.
  const UiRect button{static_cast<float>(size.x) * 0.5f - 110.0f, static_cast<float>(size.y) - 90.0f,
                      220.0f, 64.0f};
  // The border of 12 matches the corner radius the image was made with, leaving 8 of its 32 pixels
  // as the stretchable middle.
  frame.ui.push_back(UiImage{.rect = button, .color = {0.98f, 0.75f, 0.1f, 1}, .texture = rounded_,
                             .sliceBorder = {12, 12, 12, 12}, .sliceScale = 1.5f});
  frame.ui.push_back(UiText{.rect = button, .text = "PLAY", .pixelSize = 34, .color = {0.35f, 0.18f, 0.05f, 1},
                            .alignH = TextAlignH::Center, .alignV = TextAlignV::Middle,
                            .wrap = false, .bold = true});
  // Symbols are written as UTF-8 bytes, so the source file's encoding doesn't matter. A hex escape
  // swallows any hex digits that follow it, so keep a space or another escape after each one.
  frame.ui.push_back(UiText{.rect = {20.0f, static_cast<float>(size.y) - 40.0f, 400.0f, 30.0f},
                            .text = "Berries: 12  \xE2\x80\xA2  Lives: \xE2\x99\xA5\xE2\x99\xA5\xE2\x99\xA5",
                            .pixelSize = 20, .alignV = TextAlignV::Bottom, .wrap = false, .bold = true});
}

}  // namespace bt::demo
