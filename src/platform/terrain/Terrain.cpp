/*
 * Builds a seeded height grid, answers height and normal queries from it, and turns it into a
 * coloured triangle mesh. baseHeight holds the formula for the ground; build samples it into
 * heights_, and heightAt and mesh read those samples, so what is drawn and what is queried agree.
 * The grid is cached behind built_ and the mesh behind its vertex list, so shape fields changed
 * later do not alter a grid already built. Shapes and samples are relative to the object, while
 * the queries take world x, z and subtract its position.
 */
#include "platform/terrain/Terrain.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace bt {

namespace {
// Integer hash noise: the same on every machine and every run.
float hash2(int x, int z, int seed) {
  // Unsigned arithmetic wraps by definition, so negative coordinates hash without overflow
  // trouble.
  std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(z) * 668265263u + std::uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // The low 24 bits fit a float exactly; the result runs from 0 to 1, both included.
  return float(h & 0xffffff) / float(0xffffff);
}

float valueNoise(float x, float z, int seed) {
  // Floor, not a plain cast: x = -0.3 must give cell -1 and fraction 0.7, or the noise would break
  // at zero.
  const int ix = int(std::floor(x)), iz = int(std::floor(z));
  const float fx = x - float(ix), fz = z - float(iz);
  // These weights have zero slope at the lattice lines, which hides creases between cells.
  const float sx = fx * fx * (3 - 2 * fx), sz = fz * fz * (3 - 2 * fz);
  const float a = hash2(ix, iz, seed), b = hash2(ix + 1, iz, seed);
  const float c = hash2(ix, iz + 1, seed), d = hash2(ix + 1, iz + 1, seed);
  return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sz);
}

float smooth01(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // A segment of zero length would divide by zero, so it is measured as the point a.
  const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}
}  // namespace

void Terrain::reflect(Reflector<Terrain>& r) {
  r.field("size", &Terrain::size)
      .field("cells", &Terrain::cells)
      .field("seed", &Terrain::seed)
      .field("hillHeight", &Terrain::hillHeight)
      .field("hillScale", &Terrain::hillScale)
      .field("edgeRise", &Terrain::edgeRise)
      .field("flats", &Terrain::flats)
      .field("paths", &Terrain::paths)
      .field("pondCenter", &Terrain::pondCenter)
      .field("pondRadius", &Terrain::pondRadius)
      .field("pondDepth", &Terrain::pondDepth)
      .field("grass", &Terrain::grass)
      .field("grassDark", &Terrain::grassDark)
      .field("dirt", &Terrain::dirt)
      .field("sand", &Terrain::sand);
}

// Measured to the path's edge, so it is negative on the path: 1 m from the centre of a 3 m wide
// path gives -0.5. Paths with fewer than two points add nothing, and without segments the result
// stays 1e9.
float Terrain::pathDistance(float x, float z) const {
  const Vec3 o = transform().position();
  const Vec2 p{x - o.x, z - o.z};
  float best = 1e9f;
  for (const auto& path : paths) {
    for (std::size_t i = 0; i + 1 < path.points.size(); ++i) {
      best = std::min(best, segmentDistance(p, path.points[i], path.points[i + 1]) - path.width * 0.5f);
    }
  }
  return best;
}

bool Terrain::onFlatOrPath(float x, float z, float margin) const {
  const Vec3 o = transform().position();
  const Vec2 p{x - o.x, z - o.z};
  for (const auto& f : flats) {
    if (glm::length(p - f.center) < f.radius + margin) return true;
  }
  if (pondRadius > 0 && glm::length(p - pondCenter) < pondRadius + 2.0f + margin) return true;
  return pathDistance(x, z) < margin;
}

float Terrain::waterLevel() const { return transform().position().y - pondDepth * 0.45f; }

float Terrain::baseHeight(float lx, float lz) const {
  // lx, lz relative to the centre.
  const float s = std::max(1.0f, hillScale);
  // The second layer has features 0.37 times as large and 0.35 times as high; its own seed keeps
  // it from echoing the first. With hillHeight 6 the two add up to at most 4.05 either way.
  float h = (valueNoise(lx / s, lz / s, seed) - 0.5f) * hillHeight +
            (valueNoise(lx / (s * 0.37f), lz / (s * 0.37f), seed + 1) - 0.5f) * hillHeight * 0.35f;
  // Raise the border: a valley with a visible horizon of hills.
  const float half = size * 0.5f;
  // The larger of the two axes makes the rise follow the square border. At size 160 it starts 57.6
  // from the centre and is full at 80.
  const float edge = std::max(std::abs(lx), std::abs(lz)) / half;
  h += smooth01((edge - 0.72f) / 0.28f) * edgeRise;
  // Flatten clearings and paths so they read as places to walk.
  const Vec2 p{lx, lz};
  // Paths first: a clearing they cross keeps its own height.
  for (const auto& path : paths) {
    for (std::size_t i = 0; i + 1 < path.points.size(); ++i) {
      const float d = segmentDistance(p, path.points[i], path.points[i + 1]) - path.width * 0.5f;
      // On the path d is negative, so the height drops to 35%; the hills return over 4 units.
      if (d < 4.0f) h = glm::mix(h * 0.35f, h, smooth01(d / 4.0f));
    }
  }
  for (const auto& f : flats) {
    // Inside the radius t is 0 and the height is exactly f.height; 6 units outside it the ground
    // is untouched. Where flats overlap, the later one wins.
    const float t = smooth01((glm::length(p - f.center) - f.radius) / 6.0f);
    h = glm::mix(f.height, h, t);
  }
  if (pondRadius > 0) {
    const float d = glm::length(p - pondCenter) / pondRadius;
    // Applied last, so the pond cuts through paths and clearings. The bed is at full depth up to
    // 0.55 radii and meets the ground at 1.6, where the blend reaches 1.
    if (d < 1.6f) h = glm::mix(-pondDepth, h, smooth01((d - 0.55f) / 1.05f));
  }
  return h;
}

const std::vector<float>& Terrain::heights() {
  if (!built_) build();
  return heights_;
}

Vec3 Terrain::gridOrigin() const {
  const Vec3 o = transform().position();
  return {o.x - size * 0.5f, o.y, o.z - size * 0.5f};
}

void Terrain::build() {
  built_ = true;
  // The clamped values are written back to the fields, because cellSize, gridOrigin and the index
  // arithmetic must match the grid made here.
  cells = std::clamp(cells, 2, 512);
  size = std::max(size, 1.0f);
  const int n = cells + 1;
  const float step = size / float(cells);
  heights_.assign(std::size_t(n) * std::size_t(n), 0.0f);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      heights_[std::size_t(r) * std::size_t(n) + std::size_t(c)] =
          baseHeight(-size * 0.5f + float(c) * step, -size * 0.5f + float(r) * step);
    }
  }
}

float Terrain::heightAt(float x, float z) const {
  // This must come before size and cells are read below, since build may clamp them.
  if (!built_) const_cast<Terrain*>(this)->build();
  const Vec3 g = gridOrigin();
  const float step = size / float(cells);
  const float fx = std::clamp((x - g.x) / step, 0.0f, float(cells));
  const float fz = std::clamp((z - g.z) / step, 0.0f, float(cells));
  // On the far edge fx equals cells; capping the index gives the last cell with tx = 1, so c + 1
  // stays inside the grid.
  const int c = std::min(int(fx), cells - 1), r = std::min(int(fz), cells - 1);
  const float tx = fx - float(c), tz = fz - float(r);
  const int n = cells + 1;
  auto at = [&](int rr, int cc) { return heights_[std::size_t(rr) * std::size_t(n) + std::size_t(cc)]; };
  // The same diagonal split as the mesh and the collision heightfield use.
  float h;
  // The split runs from (r, c + 1) to (r + 1, c). On it both formulas give the same height, so
  // there is no step between the triangles.
  if (tx + tz <= 1.0f) {
    h = at(r, c) + (at(r, c + 1) - at(r, c)) * tx + (at(r + 1, c) - at(r, c)) * tz;
  } else {
    h = at(r + 1, c + 1) + (at(r + 1, c) - at(r + 1, c + 1)) * (1 - tx) + (at(r, c + 1) - at(r + 1, c + 1)) * (1 - tz);
  }
  return g.y + h;
}

Vec3 Terrain::normalAt(float x, float z) const {
  const float e = cellSize() * 0.5f;
  const float hx = heightAt(x + e, z) - heightAt(x - e, z);
  const float hz = heightAt(x, z + e) - heightAt(x, z - e);
  // Height differences are taken across 2 * e, which is therefore the y part; level ground gives
  // (0, 1, 0).
  return glm::normalize(Vec3(-hx, 2 * e, -hz));
}

const MeshData& Terrain::mesh() {
  if (!mesh_.vertices.empty()) return mesh_;
  // Builds the grid if needed, and so must precede the reads of cells and size.
  heights();
  const int n = cells + 1;
  const float step = size / float(cells);
  const Vec3 o = transform().position();
  mesh_.name = "terrain";
  mesh_.vertices.reserve(std::size_t(cells) * std::size_t(cells) * 6);
  auto local = [&](int r, int c) {
    return Vec3(-size * 0.5f + float(c) * step, heights_[std::size_t(r) * std::size_t(n) + std::size_t(c)],
                -size * 0.5f + float(r) * step);
  };
  auto colourAt = [&](const Vec3& p, const Vec3& normal) {
    const float wx = p.x + o.x, wz = p.z + o.z;
    const float shade = valueNoise(p.x / 5.0f, p.z / 5.0f, seed + 7);
    Vec4 col = glm::mix(grassDark.vec(), grass.vec(), shade);
    const float pd = pathDistance(wx, wz);
    // A soft edge, broken up by the noise, so the path doesn't follow the grid.
    const float edge = pd + (shade - 0.5f) * 1.2f;
    // Noise shifts the border by up to 0.6 either way. Dirt is pure below -0.6 and gone at 1.2.
    if (edge < 1.2f) col = glm::mix(dirt.vec(), col, smooth01((edge + 0.6f) / 1.8f));
    if (pondRadius > 0) {
      const float d = glm::length(Vec2(p.x, p.z) - pondCenter) / pondRadius;
      col = glm::mix(sand.vec(), col, smooth01((d - 0.9f) / 0.5f));
    }
    const float steep = 1.0f - normal.y;
    // Bare slopes start at normal.y 0.8, about 37 degrees, and are full at 0.55; they override
    // path and sand.
    col = glm::mix(col, dirt.vec() * 0.85f, smooth01((steep - 0.2f) / 0.25f));
    col.a = 1.0f;
    return col;
  };
  auto tri = [&](Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 nrm = glm::normalize(glm::cross(b - a, c - a));
    const Vec4 col = colourAt((a + b + c) / 3.0f, nrm);
    const auto base = std::uint32_t(mesh_.vertices.size());
    // Vertices are not shared between triangles, so each face keeps one normal and one colour.
    for (const Vec3& p : {a, b, c}) mesh_.vertices.push_back(Vertex{p, nrm, col, Vec2(p.x, p.z) / 8.0f});
    mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2});
  };
  for (int r = 0; r < cells; ++r) {
    for (int c = 0; c < cells; ++c) {
      // Counter-clockwise seen from above (+Y).
      const Vec3 p00 = local(r, c), p01 = local(r, c + 1), p10 = local(r + 1, c), p11 = local(r + 1, c + 1);
      tri(p00, p10, p01);
      tri(p11, p01, p10);
    }
  }
  return mesh_;
}

}  // namespace bt
