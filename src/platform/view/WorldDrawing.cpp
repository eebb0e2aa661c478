#include "platform/view/WorldDrawing.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>

#include "platform/core/GameObject.h"
#include "platform/scene/MeshRenderer.h"
#include "platform/scene/ParticleSystem.h"
#include "platform/terrain/Scatter.h"
#include "platform/terrain/Terrain.h"
#include "platform/view/SceneRenderer.h"
#include "platform/world/Animation.h"
#include "platform/world/Foliage.h"
#include "platform/world/Model.h"

namespace bt {

MeshData coarseGroundPiece(const MeshData& fine, const GroundGrid& grid, float sampleEvery, float skirt) {
  MeshData out;
  out.name = fine.name + " (fogged)";
  if (fine.vertices.empty() || grid.cells <= 0 || grid.heights.size() < std::size_t(grid.cells + 1) * std::size_t(grid.cells + 1)) {
    return out;
  }
  const float step = grid.size / float(grid.cells);
  const float half = grid.size * 0.5f;
  Vec3 lo(fine.vertices[0].position), hi(lo);
  Vec4 colour(0.0f);
  for (const Vertex& v : fine.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
    colour += v.color;
  }
  colour /= float(fine.vertices.size());
  const auto index = [&](float at) { return std::clamp(int(std::lround((at + half) / step)), 0, grid.cells); };
  // The piece's own first and last grid lines, so neighbours share every edge sample.
  const auto lines = [&](float a, float b) {
    const int first = index(a), last = index(b);
    const int every = std::max(1, int(std::lround(sampleEvery / step)));
    std::vector<int> v{first};
    for (int c = first + every; c < last; c += every) v.push_back(c);
    if (last > first) v.push_back(last);
    return v;
  };
  const std::vector<int> cols = lines(lo.x, hi.x), rows = lines(lo.z, hi.z);
  if (cols.size() < 2 || rows.size() < 2) return out;
  const auto n = std::size_t(grid.cells + 1);
  const auto at = [&](int r, int c) {
    return Vec3(-half + float(c) * step, grid.heights[std::size_t(r) * n + std::size_t(c)], -half + float(r) * step);
  };
  auto tri = [&](Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 cr = glm::cross(b - a, c - a);
    const float len = glm::length(cr);
    const Vec3 nrm = len > 0.0f ? cr / len : Vec3(0, 1, 0);
    const auto base = std::uint32_t(out.vertices.size());
    for (const Vec3& p : {a, b, c}) out.vertices.push_back(Vertex{p, nrm, colour, Vec2(p.x, p.z) / 8.0f});
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2});
  };
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    for (std::size_t j = 0; j + 1 < cols.size(); ++j) {
      // Counter-clockwise seen from above, as the fine ground.
      const Vec3 p00 = at(rows[i], cols[j]), p01 = at(rows[i], cols[j + 1]);
      const Vec3 p10 = at(rows[i + 1], cols[j]), p11 = at(rows[i + 1], cols[j + 1]);
      tri(p00, p10, p01);
      tri(p11, p01, p10);
    }
  }
  // Skirts hang from the outline: where a fine neighbour dips between two coarse
  // samples, no sliver of sky shows through.
  const Vec3 down(0.0f, -skirt, 0.0f);
  auto wall = [&](Vec3 a, Vec3 b) { tri(a, a + down, b); tri(b, a + down, b + down); };
  for (std::size_t j = 0; j + 1 < cols.size(); ++j) {
    wall(at(rows.front(), cols[j + 1]), at(rows.front(), cols[j]));
    wall(at(rows.back(), cols[j]), at(rows.back(), cols[j + 1]));
  }
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    wall(at(rows[i], cols.front()), at(rows[i + 1], cols.front()));
    wall(at(rows[i + 1], cols.back()), at(rows[i], cols.back()));
  }
  return out;
}

namespace {

// The ground in square pieces, so the renderer's view test drops what is
// behind the camera or beyond the fog instead of shading the whole field. Each
// piece is handed on as it is cut, so only one is held at a time.
template <class Use>
void forEachTerrainPiece(const MeshData& whole, float pieceSize, Use&& use) {
  std::map<std::pair<int, int>, std::vector<std::size_t>> trianglesOf;
  for (std::size_t i = 0; i + 2 < whole.indices.size(); i += 3) {
    const Vec3 c = (whole.vertices[whole.indices[i]].position + whole.vertices[whole.indices[i + 1]].position +
                    whole.vertices[whole.indices[i + 2]].position) / 3.0f;
    trianglesOf[{int(std::floor(c.x / pieceSize)), int(std::floor(c.z / pieceSize))}].push_back(i);
  }
  // One vertex map for all pieces, told apart by the piece that wrote it: a map
  // per piece would cost pieces x vertices (gigabytes on a big field).
  std::vector<std::uint32_t> slot(whole.vertices.size());
  std::vector<std::uint32_t> writtenBy(whole.vertices.size(), 0);
  std::uint32_t pieceNo = 0;
  for (const auto& [key, triangles] : trianglesOf) {
    ++pieceNo;
    MeshData piece;
    piece.name = whole.name;
    piece.indices.reserve(triangles.size() * 3);
    for (std::size_t i : triangles) {
      for (std::size_t k = 0; k < 3; ++k) {
        const std::uint32_t v = whole.indices[i + k];
        if (writtenBy[v] != pieceNo) {
          writtenBy[v] = pieceNo;
          slot[v] = std::uint32_t(piece.vertices.size());
          piece.vertices.push_back(whole.vertices[v]);
        }
        piece.indices.push_back(slot[v]);
      }
    }
    use(piece);
  }
}

// Beyond the linear fog's end the ground is all fog colour and only its outline
// against the sky shows; most of the field's triangles are there, so those pieces
// draw a version sampled every kFoggedSample metres.
struct TerrainMeshes {
  static constexpr float kPiece = 16.0f;  // metres
  static constexpr float kFoggedSample = 8.0f;
  static constexpr float kSkirt = 2.0f;
  struct Piece {
    MeshHandle fine{}, fogged{};
    Vec2 lo{0.0f}, hi{0.0f};  // footprint, terrain space
  };
  struct Entry {
    Ref<Terrain> owner;
    std::vector<Piece> pieces;
  };
  std::map<const Terrain*, Entry> entries;

  void draw(RenderFrame& frame, SceneRenderer& view) {
    IRenderer& r = view.renderer();
    for (auto it = entries.begin(); it != entries.end();) {
      if (!it->second.owner) {
        for (const Piece& p : it->second.pieces) {
          r.destroyMesh(p.fine);
          if (p.fogged.valid()) r.destroyMesh(p.fogged);
        }
        it = entries.erase(it);
      } else {
        ++it;
      }
    }
    for (Terrain* t : view.world().findObjectsOfType<Terrain>()) {
      auto it = entries.find(t);
      if (it == entries.end()) {
        Entry e{t->ref<Terrain>(), {}};
        const GroundGrid grid{t->heights(), t->cells, t->size};
        forEachTerrainPiece(t->mesh(), kPiece, [&](const MeshData& piece) {
          Piece p;
          p.fine = r.createMesh(piece);
          const MeshData fogged = coarseGroundPiece(piece, grid, kFoggedSample, kSkirt);
          if (!fogged.indices.empty() && fogged.indices.size() < piece.indices.size()) p.fogged = r.createMesh(fogged);
          p.lo = Vec2(piece.vertices[0].position.x, piece.vertices[0].position.z);
          p.hi = p.lo;
          for (const Vertex& v : piece.vertices) {
            p.lo = glm::min(p.lo, Vec2(v.position.x, v.position.z));
            p.hi = glm::max(p.hi, Vec2(v.position.x, v.position.z));
          }
          e.pieces.push_back(p);
        });
        // The GPU has it now; the terrain makes it again if ever asked.
        t->releaseMesh();
        it = entries.emplace(t, std::move(e)).first;
      }
      const Vec3 origin = t->transform().position();
      const Mat4 at = glm::translate(Mat4(1.0f), origin);
      // Fully fogged only when the fog is linear and ends; distance on the ground
      // plane is never more than the shader's distance from the eye.
      const bool fogEnds = frame.camera && frame.fog.mode == FogMode::Linear;
      const Vec2 eye = frame.camera ? Vec2(frame.camera->position.x - origin.x, frame.camera->position.z - origin.z) : Vec2(0.0f);
      for (const Piece& p : it->second.pieces) {
        MeshHandle h = p.fine;
        if (fogEnds && p.fogged.valid()) {
          const Vec2 d = glm::max(glm::max(p.lo - eye, eye - p.hi), Vec2(0.0f));
          if (glm::dot(d, d) > frame.fog.end * frame.fog.end) h = p.fogged;
        }
        frame.opaque.push_back(MeshDraw{h, at, {}, Vec4(1.0f), false});
      }
    }
  }
};

// GPU copies of model meshes and images, shared by every instance of an asset.
// A soft dark disc under a moving creature, so it reads as standing on the ground.
MeshData blobMesh() {
  MeshData m;
  m.name = "blob shadow";
  constexpr int kSides = 20;
  m.vertices.push_back(Vertex{Vec3(0.0f), Vec3(0, 1, 0), Vec4(0, 0, 0, 0.42f), Vec2(0.5f)});
  for (int i = 0; i < kSides; ++i) {
    const float a = float(i) / float(kSides) * 6.2831853f;
    m.vertices.push_back(Vertex{Vec3(std::cos(a), 0.0f, std::sin(a)), Vec3(0, 1, 0), Vec4(0, 0, 0, 0.0f), Vec2(0.5f)});
  }
  for (int i = 0; i < kSides; ++i) {
    // Counter-clockwise seen from above.
    m.indices.insert(m.indices.end(), {0u, std::uint32_t(1 + (i + 1) % kSides), std::uint32_t(1 + i)});
  }
  return m;
}

}  // namespace

std::string farModelName(const std::string& name, std::string_view suffix) {
  if (name.empty()) return {};
  const std::string ext = ".glb";
  if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) {
    return name.substr(0, name.size() - ext.size()) + std::string(suffix) + ext;
  }
  return name + std::string(suffix);
}

SceneryLod sceneryLodAt(const Vec3& eye, int cellX, int cellZ, float cell, float farDistance) {
  // The nearest point of the area's footprint, so no copy in it is nearer than the switch.
  const float x0 = float(cellX) * cell, z0 = float(cellZ) * cell;
  const float dx = std::max({x0 - eye.x, 0.0f, eye.x - (x0 + cell)});
  const float dz = std::max({z0 - eye.z, 0.0f, eye.z - (z0 + cell)});
  return dx * dx + dz * dz > farDistance * farDistance ? SceneryLod::Far : SceneryLod::Near;
}

std::vector<bool> shadowsInPile(const std::vector<Vec3>& centres, const std::vector<float>& radii) {
  const std::size_t n = std::min(centres.size(), radii.size());
  std::vector<bool> hidden(n, false);
  // Cells as wide as the largest reach, so each disc looks only at its own and the eight round it.
  float reach = 0.0f;
  for (std::size_t i = 0; i < n; ++i) reach = std::max(reach, kPileReach * radii[i]);
  if (n < 5 || reach <= 0.0f) return hidden;
  const auto cellOf = [&](const Vec3& p) {
    return std::pair<int, int>(int(std::floor(p.x / reach)), int(std::floor(p.z / reach)));
  };
  std::map<std::pair<int, int>, std::vector<std::uint32_t>> cells;
  for (std::size_t i = 0; i < n; ++i) cells[cellOf(centres[i])].push_back(std::uint32_t(i));
  std::vector<float> around;  // directions of the neighbours, radians
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3& c = centres[i];
    const float r = kPileReach * radii[i];
    const auto [cx, cz] = cellOf(c);
    around.clear();
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dz = -1; dz <= 1; ++dz) {
        const auto it = cells.find({cx + dx, cz + dz});
        if (it == cells.end()) continue;
        for (std::uint32_t j : it->second) {
          const Vec3 d = centres[j] - c;
          if (j == i || std::abs(d.y) > radii[i] || d.x * d.x + d.z * d.z > r * r) continue;
          // One standing right on top is on no side of it.
          if (std::abs(d.x) < 1e-4f && std::abs(d.z) < 1e-4f) continue;
          around.push_back(std::atan2(d.z, d.x));
        }
      }
    }
    if (around.size() < 4) continue;
    std::sort(around.begin(), around.end());
    float widest = around.front() + 6.2831853f - around.back();
    for (std::size_t k = 1; k < around.size(); ++k) widest = std::max(widest, around[k] - around[k - 1]);
    hidden[i] = widest < kPileGap;
  }
  return hidden;
}

namespace {

// The scatter's copies (trees, bushes, rocks, grass) are scenery: they never move
// or animate. Drawn one by one they cost hundreds of draws a frame, each paying the
// driver's setup; merged into a few meshes per area and material they cost a few
// dozen, and a whole area off screen or in the fog is skipped at once. Each area
// is merged twice for models that have a far version, and an area whose nearest
// edge is beyond kFarDistance draws the far merge: llvmpipe pays per triangle.
// A foliage copy keeps note of where its triangles lie in each merge, so that
// while it fades the merge is drawn in pieces around it, the copy dithered.
struct StaticScenery {
  static constexpr float kCell = 16.0f;           // metres per area, on x and z
  static constexpr float kDetailRadius = 0.8f;    // copies smaller than this are ground detail...
  static constexpr float kDetailDistance = 30.0f; // ...drawn only this near
  static constexpr float kFarDistance = 26.0f;    // past the fog's start: the coarse shapes fade in it
  static constexpr std::size_t kMaxVertices = 1u << 16;

  // Which distances a merged mesh is drawn at.
  enum class Span : std::uint8_t { Always, NearOnly, FarOnly };

  // One copy's run of indices in a merged mesh.
  struct Range {
    std::uint32_t member = 0;
    std::uint32_t first = 0, count = 0;
  };
  struct Group {
    MeshHandle mesh{};
    std::uint32_t indexCount = 0;
    std::vector<Range> foliage;  // in index order
    TextureHandle texture{};
    bool twoSided = false;
    bool detail = false;
    Span span = Span::Always;
    int cellX = 0, cellZ = 0;
    Vec3 centre{0.0f};
    float radius = 0.0f;
  };
  struct Member {
    Ref<GameObject> object;
    Model* model = nullptr;
    Ref<Foliage> foliage;
    const Foliage* leafy = nullptr;  // while `foliage` holds (checked each frame before drawing)
  };
  std::vector<Group> groups;
  std::vector<Member> members;
  std::unordered_set<const Model*> merged;
  std::vector<std::shared_ptr<const ModelAsset>> keep;  // their textures stay while merged
  std::map<std::string, std::shared_ptr<const ModelAsset>> farOf;  // by model name; null: none
  bool dirty = true;

  void release(IRenderer& r) {
    for (const Group& g : groups) r.destroyMesh(g.mesh);
    groups.clear();
    members.clear();
    merged.clear();
    keep.clear();
    farOf.clear();
  }

  std::shared_ptr<const ModelAsset> farVersion(World& world, const Model& model) {
    auto [it, fresh] = farOf.try_emplace(model.model);
    if (fresh) {
      auto* library = world.service<ModelLibrary>();
      const std::string name = farModelName(model.model);
      // Most models have none: asking the library would log each as missing.
      std::error_code ec;
      if (library && !name.empty() && std::filesystem::exists(library->resolve(name), ec)) {
        it->second = library->get(name);
      }
    }
    return it->second;
  }

  // A copy switched off or removed brings the rest back to a fresh merge.
  bool stillValid() const {
    for (const Member& m : members) {
      if (!m.object || !m.object->activeInHierarchy() || !m.model->enabled()) return false;
      if (m.leafy && !m.foliage) return false;
    }
    return true;
  }

  static bool underScatter(const GameObject& o) {
    for (const Transform* t = o.transform().parent(); t; t = t->parent()) {
      if (t->gameObject().getComponent<Scatter>()) return true;
    }
    return false;
  }

  static bool isScenery(Model& model) {
    const GameObject& o = model.gameObject();
    if (!underScatter(o) || o.getComponent<MeshRenderer>()) return false;
    for (const auto& c : o.components()) {
      if (dynamic_cast<const PoseSource*>(c.get())) return false;
    }
    const auto asset = model.asset();
    if (!asset) return false;
    return std::none_of(asset->meshes.begin(), asset->meshes.end(), [](const ModelMesh& m) { return m.blend; });
  }

  template <class ImagesOf>
  void build(World& world, IRenderer& r, ImagesOf&& imagesOf) {
    release(r);
    dirty = false;
    struct Key {
      int cellX, cellZ;
      std::uint64_t texture;
      bool twoSided, detail;
      Span span;
      auto operator<=>(const Key&) const = default;
    };
    struct Pending {
      MeshData data;
      TextureHandle texture{};
      std::vector<Range> foliage;
    };
    std::map<Key, std::vector<Pending>> parts;
    // Each area goes to the GPU and out of memory before the next is merged: the
    // whole jungle's merge held at once was the run's peak.
    auto flush = [&] {
      for (auto& [key, list] : parts) {
        for (Pending& p : list) {
          if (p.data.vertices.empty()) continue;
          Vec3 lo(p.data.vertices[0].position), hi(lo);
          for (const Vertex& v : p.data.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
          }
          p.data.name = "scenery";
          Group g;
          g.mesh = r.createMesh(p.data);
          g.indexCount = std::uint32_t(p.data.indices.size());
          g.foliage = std::move(p.foliage);
          g.texture = p.texture;
          g.twoSided = key.twoSided;
          g.detail = key.detail;
          g.span = key.span;
          g.cellX = key.cellX;
          g.cellZ = key.cellZ;
          g.centre = (lo + hi) * 0.5f;
          g.radius = glm::length(hi - lo) * 0.5f;
          groups.push_back(g);
        }
      }
      parts.clear();
    };
    std::vector<std::pair<std::pair<int, int>, Model*>> byArea;
    for (Model* model : world.findObjectsOfType<Model>()) {
      if (!isScenery(*model)) continue;
      const Vec3 at = model->transform().position();
      byArea.push_back({{int(std::floor(at.x / kCell)), int(std::floor(at.z / kCell))}, model});
    }
    std::stable_sort(byArea.begin(), byArea.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::pair<int, int> area{0, 0};
    for (std::size_t k = 0; k < byArea.size(); ++k) {
      Model* model = byArea[k].second;
      if (k > 0 && byArea[k].first != area) flush();
      area = byArea[k].first;
      const auto asset = model->asset();
      const std::vector<TextureHandle>& images = imagesOf(asset);
      const std::vector<Mat4>& matrices = model->nodeMatrices();
      // The copy's extent decides whether it is ground detail.
      Vec3 lo(1e30f), hi(-1e30f);
      for (std::size_t n = 0; n < asset->nodes.size() && n < matrices.size(); ++n) {
        for (int mi : asset->nodes[n].meshes) {
          if (mi < 0 || std::size_t(mi) >= asset->meshes.size()) continue;
          for (const Vertex& v : asset->meshes[std::size_t(mi)].data.vertices) {
            const Vec3 p = Vec3(matrices[n] * Vec4(v.position, 1.0f));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
          }
        }
      }
      if (lo.x > hi.x) continue;
      const bool detail = glm::length(hi - lo) * 0.5f < kDetailRadius;
      const int cx = area.first, cz = area.second;
      Foliage* leafy = model->gameObject().getComponent<Foliage>();
      const auto memberNo = std::uint32_t(members.size());
      auto add = [&](const ModelAsset& from, const std::vector<Mat4>& nodeMats, const std::vector<TextureHandle>& imgs,
                     Span span) {
        for (std::size_t n = 0; n < from.nodes.size() && n < nodeMats.size(); ++n) {
          const Mat4& m = nodeMats[n];
          const glm::mat3 normalMat = glm::inverseTranspose(glm::mat3(m));
          for (int mi : from.nodes[n].meshes) {
            if (mi < 0 || std::size_t(mi) >= from.meshes.size()) continue;
            const ModelMesh& part = from.meshes[std::size_t(mi)];
            TextureHandle tex{};
            if (part.image >= 0 && std::size_t(part.image) < imgs.size()) tex = imgs[std::size_t(part.image)];
            const Key key{cx, cz, (std::uint64_t(tex.index) << 32) | tex.generation, part.doubleSided, detail, span};
            auto& list = parts[key];
            if (list.empty() || list.back().data.vertices.size() + part.data.vertices.size() > kMaxVertices) {
              list.push_back({});
              list.back().texture = tex;
            }
            MeshData& into = list.back().data;
            const auto base = std::uint32_t(into.vertices.size());
            for (Vertex v : part.data.vertices) {
              v.position = Vec3(m * Vec4(v.position, 1.0f));
              const Vec3 nrm = normalMat * v.normal;
              const float len = glm::length(nrm);
              v.normal = len > 0.0f ? nrm / len : Vec3(0, 1, 0);
              into.vertices.push_back(v);
            }
            const auto first = std::uint32_t(into.indices.size());
            for (std::uint32_t i : part.data.indices) into.indices.push_back(base + i);
            if (leafy) {
              std::vector<Range>& runs = list.back().foliage;
              const auto count = std::uint32_t(part.data.indices.size());
              if (!runs.empty() && runs.back().member == memberNo && runs.back().first + runs.back().count == first) {
                runs.back().count += count;
              } else {
                runs.push_back({memberNo, first, count});
              }
            }
          }
        }
      };
      // Ground detail is gone before any far version would show.
      const auto far = detail ? nullptr : farVersion(world, *model);
      if (far) {
        add(*asset, matrices, images, Span::NearOnly);
        std::vector<Mat4> farMats;
        computeWorldMatrices(*far, far->restPose(), farMats);
        const Mat4& object = model->transform().localToWorldMatrix();
        for (Mat4& m : farMats) m = object * m;
        add(*far, farMats, imagesOf(far), Span::FarOnly);
        if (std::find(keep.begin(), keep.end(), far) == keep.end()) keep.push_back(far);
      } else {
        add(*asset, matrices, images, Span::Always);
      }
      members.push_back({model->gameObject().ref(), model, leafy ? leafy->ref<Foliage>() : Ref<Foliage>{}, leafy});
      merged.insert(model);
      if (std::find(keep.begin(), keep.end(), asset) == keep.end()) keep.push_back(asset);
    }
    flush();
  }

  void draw(RenderFrame& frame, const Vec3& eye, const Vec3& ahead, float farthest, bool cull) const {
    for (const Group& g : groups) {
      if (cull) {
        const Vec3 d = g.centre - eye;
        const float reach = g.detail ? kDetailDistance : farthest;
        if (glm::dot(d, ahead) < -g.radius) continue;
        if (glm::length(d) > reach + g.radius) continue;
      }
      if (g.span != Span::Always) {
        // Without a camera (previews, tests) the near versions show.
        const SceneryLod lod = cull ? sceneryLodAt(eye, g.cellX, g.cellZ, kCell, kFarDistance) : SceneryLod::Near;
        if ((lod == SceneryLod::Far) != (g.span == Span::FarOnly)) continue;
      }
      drawGroup(frame, g);
    }
  }

  // The merge whole, or in runs around its fading copies.
  void drawGroup(RenderFrame& frame, const Group& g) const {
    const MeshDraw whole{g.mesh, Mat4(1.0f), g.texture, Vec4(1.0f), g.twoSided};
    auto piece = [&](std::uint32_t first, std::uint32_t count, float cover) {
      MeshDraw d = whole;
      d.firstIndex = first;
      d.indexCount = count;
      d.cover = cover;
      frame.opaque.push_back(d);
    };
    std::uint32_t done = 0;
    bool split = false;
    for (const Range& run : g.foliage) {
      const float cover = members[run.member].leafy->cover();
      if (cover >= 1.0f) continue;
      split = true;
      if (run.first > done) piece(done, run.first - done, 1.0f);
      piece(run.first, run.count, cover);
      done = run.first + run.count;
    }
    if (!split) {
      frame.opaque.push_back(whole);
    } else if (done < g.indexCount) {
      piece(done, g.indexCount - done, 1.0f);
    }
  }
};

// Past this a creature is deep in the fog and a few pixels tall: its legs,
// eyes and claws (parts under kSmallPartShare of its largest) and its ground
// shadow no longer show.
inline constexpr float kCreatureFarDistance = 30.0f;
inline constexpr float kSmallPartShare = 0.35f;
// Past this a creature with a far version (its nodes named as its own, so its
// clips pose it) draws that: a crowd is mostly creatures a few metres off, and
// llvmpipe pays for each of their triangles. Past about 4 m its coarser rings
// are no longer seen as such.
inline constexpr float kCreatureLowDistance = 4.5f;
// Past this one with a tiny version (the same nodes again) draws that: a few
// dozen pixels long, half its legs and its shell's plates do not show.
inline constexpr float kCreatureTinyDistance = 10.0f;

struct ModelMeshes {
  MeshHandle blob{};
  StaticScenery scenery;
  struct AssetEntry {
    std::weak_ptr<const ModelAsset> asset;
    std::vector<MeshHandle> meshes;
    std::vector<TextureHandle> images;
    // Per mesh: whether it is one of the model's small parts (legs, eyes,
    // claws), which a creature in the distance goes without.
    std::vector<bool> small;
    // The far and tiny versions of an animated model, when it has ones that fit its nodes.
    struct Version {
      std::shared_ptr<const ModelAsset> asset;
      bool looked = false;
    };
    Version low, tiny;
  };
  std::map<const ModelAsset*, AssetEntry> assets;

  static bool sameNodes(const ModelAsset& a, const ModelAsset& b) {
    if (a.nodes.size() != b.nodes.size()) return false;
    for (std::size_t n = 0; n < a.nodes.size(); ++n) {
      if (a.nodes[n].name != b.nodes[n].name) return false;
    }
    return true;
  }

  static const std::shared_ptr<const ModelAsset>& version(AssetEntry::Version& v, World& world, const ModelAsset& asset,
                                                          const std::string& name, std::string_view suffix) {
    if (v.looked) return v.asset;
    v.looked = true;
    auto* library = world.service<ModelLibrary>();
    const std::string farName = farModelName(name, suffix);
    // Most models have none: asking the library would log each as missing.
    std::error_code ec;
    if (!library || farName.empty() || !std::filesystem::exists(library->resolve(farName), ec)) return v.asset;
    auto far = library->get(farName);
    if (far && sameNodes(asset, *far)) v.asset = std::move(far);
    return v.asset;
  }
  int sweepCountdown = 0;
  // This frame's ground shadows, drawn once every model is seen.
  std::vector<Vec3> shadowAt;
  std::vector<float> shadowRadius;

  AssetEntry& entryFor(const std::shared_ptr<const ModelAsset>& asset, IRenderer& r) {
    auto it = assets.find(asset.get());
    if (it != assets.end() && it->second.asset.expired()) {
      release(it->second, r);
      assets.erase(it);
      it = assets.end();
    }
    if (it == assets.end()) {
      AssetEntry e;
      e.asset = asset;
      for (const ModelMesh& m : asset->meshes) e.meshes.push_back(r.createMesh(m.data));
      e.small = smallParts(*asset);
      for (const ImageData& img : asset->images) {
        e.images.push_back(img.rgba.empty() ? TextureHandle{} : r.createTexture(img));
      }
      it = assets.emplace(asset.get(), std::move(e)).first;
    }
    return it->second;
  }

  static std::vector<bool> smallParts(const ModelAsset& asset) {
    std::vector<float> size;
    for (const ModelMesh& m : asset.meshes) {
      Vec3 lo(1e9f), hi(-1e9f);
      for (const Vertex& v : m.data.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
      }
      size.push_back(m.data.vertices.empty() ? 0.0f : glm::length(hi - lo));
    }
    const float largest = size.empty() ? 0.0f : *std::max_element(size.begin(), size.end());
    std::vector<bool> small;
    for (float sz : size) small.push_back(sz < kSmallPartShare * largest);
    return small;
  }

  static void release(AssetEntry& e, IRenderer& r) {
    for (MeshHandle h : e.meshes) r.destroyMesh(h);
    for (TextureHandle h : e.images) {
      if (h.valid()) r.destroyTexture(h);
    }
  }

  void draw(RenderFrame& frame, SceneRenderer& view) {
    IRenderer& r = view.renderer();
    if (--sweepCountdown <= 0) {
      // Assets no scene uses any more give their GPU memory back now and then.
      sweepCountdown = 120;
      for (auto it = assets.begin(); it != assets.end();) {
        if (it->second.asset.expired()) {
          release(it->second, r);
          it = assets.erase(it);
        } else {
          ++it;
        }
      }
    }
    // Cheap culling: llvmpipe pays for every triangle, and half the jungle is
    // behind the camera or lost in the fog at any time.
    const bool cull = frame.camera.has_value();
    Vec3 eye{0.0f}, ahead{0.0f, 0.0f, -1.0f};
    float farthest = 1e9f;
    if (cull) {
      eye = frame.camera->position;
      const Mat4& v = frame.camera->view;
      ahead = -Vec3(v[0][2], v[1][2], v[2][2]);
      farthest = frame.fog.mode == FogMode::Linear ? frame.fog.end : frame.camera->farPlane;
    }
    if (!scenery.dirty && !scenery.stillValid()) scenery.dirty = true;
    if (scenery.dirty) {
      scenery.build(view.world(), r, [&](const std::shared_ptr<const ModelAsset>& a) -> const std::vector<TextureHandle>& {
        return entryFor(a, r).images;
      });
    }
    scenery.draw(frame, eye, ahead, farthest, cull);
    constexpr float kModelRadius = 6.0f;  // the largest model (a scaled tree) fits in this
    constexpr float kCreatureRadius = 2.0f;  // an animated one (a creature) fits in this
    for (Model* model : view.world().findObjectsOfType<Model>()) {
      if (scenery.merged.count(model)) continue;
      const bool animated = model->gameObject().getComponent<Animation>() != nullptr;
      bool far = false, low = false, tiny = false;
      if (cull) {
        // A creature is gone once wholly past the fog's end; a crowd of them far off draws without its small parts.
        const float radius = animated ? kCreatureRadius : kModelRadius;
        const Vec3 d = model->transform().position() - eye;
        if (glm::dot(d, ahead) < -radius) continue;
        const float d2 = glm::dot(d, d);
        if (d2 > (farthest + radius) * (farthest + radius)) continue;
        far = animated && d2 > kCreatureFarDistance * kCreatureFarDistance;
        low = animated && d2 > kCreatureLowDistance * kCreatureLowDistance;
        tiny = animated && d2 > kCreatureTinyDistance * kCreatureTinyDistance;
      }
      std::shared_ptr<const ModelAsset> asset = model->asset();
      if (!asset) continue;
      AssetEntry* entry = &entryFor(asset, r);
      bool lowDrawn = false;
      if (low) {
        // Posed by the model's own node matrices, node for node.
        const std::shared_ptr<const ModelAsset>* pick = &version(entry->low, view.world(), *asset, model->model, "_far");
        if (tiny) {
          if (const auto& t = version(entry->tiny, view.world(), *asset, model->model, "_tiny")) pick = &t;
        }
        if (*pick) {
          asset = *pick;
          entry = &entryFor(asset, r);
          lowDrawn = true;
        }
      }
      AssetEntry& e = *entry;
      // The far version goes without its ground shadow: blended discs cost llvmpipe more than the
      // crowd's bodies, and among many the ground between them is dark enough.
      if (animated && !far && !lowDrawn) {
        const Vec3 s = model->transform().lossyScale();
        shadowAt.push_back(model->transform().position());
        shadowRadius.push_back(0.3f * std::max(s.x, s.z));
      }
      // A material on the object (the shop's skin) replaces the model's own texture.
      TextureHandle skin{};
      Vec4 tint{1.0f};
      bool twoSided = false;
      const auto* leafy = model->gameObject().getComponent<Foliage>();
      const float cover = leafy ? leafy->cover() : 1.0f;
      if (auto* mr = model->gameObject().getComponent<MeshRenderer>()) {
        twoSided = mr->twoSided;
        if (mr->material) {
          tint = mr->material.color().vec();
          if (!mr->material.mainTexture().empty()) skin = view.texture("textures/" + mr->material.mainTexture() + ".png");
        }
      }
      const std::vector<Mat4>& matrices = model->nodeMatrices();
      for (std::size_t n = 0; n < asset->nodes.size() && n < matrices.size(); ++n) {
        for (int meshIndex : asset->nodes[n].meshes) {
          if (meshIndex < 0 || std::size_t(meshIndex) >= asset->meshes.size()) continue;
          if (far && e.small[std::size_t(meshIndex)]) continue;
          const ModelMesh& m = asset->meshes[std::size_t(meshIndex)];
          TextureHandle tex{};
          if (m.image >= 0 && std::size_t(m.image) < e.images.size()) tex = skin.valid() ? skin : e.images[std::size_t(m.image)];
          if (m.blend) {
            frame.transparent.push_back(
                TransparentDraw{e.meshes[std::size_t(meshIndex)], matrices[n], tex, tint, 1.0f, m.doubleSided || twoSided});
          } else {
            frame.opaque.push_back(
                MeshDraw{e.meshes[std::size_t(meshIndex)], matrices[n], tex, tint, m.doubleSided || twoSided, cover});
          }
        }
      }
    }
    drawShadows(frame, r);
  }

  // Blended discs are what a crowd piled on the player costs llvmpipe most; those
  // ringed by others lie under bodies and their neighbours' discs, and go.
  void drawShadows(RenderFrame& frame, IRenderer& r) {
    if (shadowAt.empty()) return;
    if (!blob.valid()) blob = r.createMesh(blobMesh());
    const std::vector<bool> hidden = shadowsInPile(shadowAt, shadowRadius);
    for (std::size_t i = 0; i < shadowAt.size(); ++i) {
      if (hidden[i]) continue;
      const float radius = shadowRadius[i];
      const Mat4 m =
          glm::scale(glm::translate(Mat4(1.0f), shadowAt[i] + Vec3(0.0f, 0.03f, 0.0f)), Vec3(radius, 1.0f, radius));
      frame.transparent.push_back(TransparentDraw{blob, m, {}, Vec4(1.0f), 1.0f, false});
    }
    shadowAt.clear();
    shadowRadius.clear();
  }
};

void drawParticles(RenderFrame& frame, SceneRenderer& view) {
  for (ParticleSystem* ps : view.world().findObjectsOfType<ParticleSystem>()) {
    if (!ps->isAlive()) continue;
    ParticleBatch batch;
    batch.blend = ps->additive ? ParticleBlend::Additive : ParticleBlend::Alpha;
    if (!ps->texture.empty()) batch.texture = view.texture("textures/" + ps->texture + ".png");
    ps->appendTo(batch.particles);
    if (!batch.particles.empty()) frame.particles.push_back(std::move(batch));
  }
}

}  // namespace

void addWorldDrawing(SceneRenderer& view) {
  auto terrains = std::make_shared<TerrainMeshes>();
  view.addContributor([terrains](RenderFrame& f, SceneRenderer& v) { terrains->draw(f, v); });
  auto models = std::make_shared<ModelMeshes>();
  view.addContributor([models](RenderFrame& f, SceneRenderer& v) { models->draw(f, v); });
  // A new scene's scatter is merged afresh on its first frame.
  view.world().onSceneLoaded([weak = std::weak_ptr<ModelMeshes>(models)](const std::string&) {
    if (auto m = weak.lock()) m->scenery.dirty = true;
  });
  view.addContributor([](RenderFrame& f, SceneRenderer& v) { drawParticles(f, v); });
}

}  // namespace bt
