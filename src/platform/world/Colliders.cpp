/*
 * Keeps each collider component mirrored in the collision world, and supplies the shapes, terrain
 * heights and navigation geometry behind it. Enabling enrolls the collider and creates its entry,
 * disabling only switches the entry off, and destroying removes it. In between, changes flow from
 * the transform into the collision world through syncPose, guarded by the transform version and
 * the scale last built with. Characters also run the other way: Move takes the resulting pose from
 * the collision world and writes it back to the object.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/terrain/Terrain.h"
#include "platform/world/CharacterController.h"
#include "platform/world/Model.h"
#include "platform/world/Physics.h"
#include "platform/world/TerrainCollider.h"

namespace bt {

namespace {
Vec3 absScale(const Vec3& s) { return glm::abs(s); }
// The tolerance keeps rounding in a recomputed world scale from forcing a rebuild: 1.0 and
// 1.000005 count as the same.
bool sameScale(const Vec3& a, const Vec3& b) { return glm::all(glm::lessThan(glm::abs(a - b), Vec3(1e-5f))); }
}  // namespace

// ---------------------------------------------------------------- Collider

const std::string& Collider::tag() const { return gameObject().tag(); }
bool Collider::compareTag(std::string_view t) const { return gameObject().compareTag(t); }
int Collider::effectiveLayer() const { return layer >= 0 && layer < 32 ? layer : defaultLayer(); }

void Collider::onEnable() {
  if (!physics_) physics_ = world().service<Physics>();
  if (!physics_) {
    log::warning("object '" + gameObject().name() + "': collider without a physics service");
    return;
  }
  // Zero means not enrolled. The key outlives a disable, so switching off and on does not enroll
  // twice; onDestroy resets it.
  if (key_ == 0) key_ = physics_->enroll(*this);
  // Set before the syncs below, because syncTag and seeIfMoved do nothing while live_ is false.
  live_ = true;
  if (!id_.isValid()) {
    // Also reached when an earlier build gave no valid shape, so enabling again retries it.
    rebuild();
  } else {
    physics_->collisionWorld().setEnabled(id_, true);
    // It missed what changed while it was off.
    syncTag();
    syncPose();
  }
}

void Collider::onDisable() {
  live_ = false;
  if (physics_ && id_.isValid()) physics_->collisionWorld().setEnabled(id_, false);
}

void Collider::onDestroy() {
  live_ = false;
  if (!physics_) return;
  if (id_.isValid()) physics_->collisionWorld().remove(id_);
  id_ = {};
  physics_->withdraw(*this);
  key_ = 0;
}

// Replaces the entry with a fresh one. Scale, version and tag are recorded before create(), which
// reads builtScale_ and syncedTag_; the new entry then counts as synced. On failure id_ stays
// invalid and the sync methods skip this collider.
void Collider::rebuild() {
  PhysicsWorld& pw = physics_->collisionWorld();
  if (id_.isValid()) pw.remove(id_);
  id_ = {};
  builtScale_ = transform().lossyScale();
  syncedVersion_ = transform().version();
  syncedTag_ = gameObject().tag();
  id_ = create(*physics_);
  if (!id_.isValid()) log::error("object '" + gameObject().name() + "': " + typeName() + " has no valid shape");
}

void Collider::shapePose(Vec3& position, Quat& rotation) const {
  position = transform().transformPoint(center);
  rotation = transform().rotation();
}

void Collider::addNavGeometry(NavGeometry&) const {}

ColliderId Collider::create(Physics& physics) {
  auto shape = makeShape(builtScale_);
  if (!shape) return {};
  ColliderSettings s;
  s.shape = std::move(*shape);
  shapePose(s.position, s.rotation);
  s.isTrigger = isTrigger;
  s.seenByTriggers = seenByTriggers();
  s.layers = layerBit(effectiveLayer());
  s.tag = syncedTag_;
  s.userValue = key_;
  return physics.collisionWorld().createCollider(s);
}

void Collider::syncTag() {
  if (!live_ || !id_.isValid()) return;
  if (gameObject().tag() != syncedTag_) {
    syncedTag_ = gameObject().tag();
    physics_->collisionWorld().setTag(id_, syncedTag_);
  }
}

// Consumes the change it reports: a second call without another move returns false, so a caller
// that gets true must push the pose itself.
bool Collider::seeIfMoved() {
  if (!live_ || !id_.isValid()) return false;
  const unsigned v = transform().version();
  if (v == syncedVersion_) return false;
  syncedVersion_ = v;
  return true;
}

void Collider::syncPose() {
  if (!seeIfMoved()) return;
  // A pose carries no scale, so a new scale needs a new shape. The comparison is with the last
  // build, not the last sync, so small drifts add up until they count. rebuild() also places the
  // entry, hence the return.
  if (!sameScale(transform().lossyScale(), builtScale_)) {
    rebuild();
    return;
  }
  Vec3 p;
  Quat q;
  shapePose(p, q);
  physics_->collisionWorld().setPose(id_, p, q);
}

// ---------------------------------------------------------------- shapes

void BoxCollider::reflect(Reflector<BoxCollider>& r) {
  reflectBase(r);
  r.field("size", &BoxCollider::size);
}

std::optional<ColliderShape> BoxCollider::makeShape(const Vec3& scale) const {
  // The absolute scale lets a mirrored object keep a valid box: size (1, 2, 1) at scale (-2, 1, 1)
  // gives (1, 1, 0.5). The negated test below also turns away NaN.
  const Vec3 half = 0.5f * size * absScale(scale);
  if (!(half.x > 0 && half.y > 0 && half.z > 0)) return std::nullopt;
  return BoxShape{half};
}

void BoxCollider::addNavGeometry(NavGeometry& out) const {
  // The matrix already holds the object's scale, so the half extents go in unscaled.
  out.addBox(transform().localToWorldMatrix() * glm::translate(Mat4(1.0f), center), 0.5f * size);
}

void SphereCollider::reflect(Reflector<SphereCollider>& r) {
  reflectBase(r);
  r.field("radius", &SphereCollider::radius);
}

std::optional<ColliderShape> SphereCollider::makeShape(const Vec3& scale) const {
  const Vec3 s = absScale(scale);
  // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 3, 2) becomes 1.5.
  const float rad = radius * std::max({s.x, s.y, s.z});
  if (!(rad > 0)) return std::nullopt;
  return SphereShape{rad};
}

void SphereCollider::addNavGeometry(NavGeometry& out) const {
  // A box around the sphere is close enough for walkability.
  out.addBox(transform().localToWorldMatrix() * glm::translate(Mat4(1.0f), center), Vec3(radius));
}

void CapsuleCollider::reflect(Reflector<CapsuleCollider>& r) {
  reflectBase(r);
  r.field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
}

std::optional<ColliderShape> CapsuleCollider::makeShape(const Vec3& scale) const {
  const Vec3 s = absScale(scale);
  const float rad = radius * std::max(s.x, s.z);
  // At least as tall as its two caps: radius 0.5 and height 2 at scale (3, 1, 1) give radius 1.5
  // and height 3, a sphere.
  const float h = std::max(height * s.y, 2.0f * rad);
  if (!(rad > 0)) return std::nullopt;
  return CapsuleShape{rad, h};
}

void CapsuleCollider::addNavGeometry(NavGeometry& out) const {
  out.addBox(transform().localToWorldMatrix() * glm::translate(Mat4(1.0f), center),
             Vec3(radius, std::max(height * 0.5f, radius), radius));
}

void MeshCollider::reflect(Reflector<MeshCollider>& r) {
  reflectBase(r);
  r.field("model", &MeshCollider::model);
}

// Gathers the asset's meshes, each moved by its node's rest matrix and then scaled, into one
// triangle list. It appends to `out`, so callers pass an empty shape; false means there was
// nothing to build from.
bool MeshCollider::triangles(const Vec3& scale, TriangleMeshShape& out) const {
  auto* library = world().service<ModelLibrary>();
  if (!library || model.empty()) return false;
  auto asset = library->get(model);
  if (!asset) return false;
  std::vector<Mat4> nodes;
  const auto rest = asset->restPose();
  computeWorldMatrices(*asset, rest, nodes);
  const Mat4 scaled = glm::scale(Mat4(1.0f), scale);
  for (std::size_t n = 0; n < asset->nodes.size(); ++n) {
    const Mat4 m = scaled * nodes[n];
    for (int meshIndex : asset->nodes[n].meshes) {
      const MeshData& mesh = asset->meshes[std::size_t(meshIndex)].data;
      // Indices count from their own mesh's first vertex, so they are shifted by the vertices
      // already gathered: after 24 vertices, index 0 becomes 24.
      const auto base = std::uint32_t(out.vertices.size());
      for (const Vertex& v : mesh.vertices) out.vertices.push_back(Vec3(m * Vec4(v.position, 1.0f)));
      for (std::uint32_t i : mesh.indices) out.indices.push_back(base + i);
    }
  }
  return !out.indices.empty();
}

std::optional<ColliderShape> MeshCollider::makeShape(const Vec3& scale) const {
  TriangleMeshShape shape;
  if (!triangles(scale, shape)) return std::nullopt;
  return shape;
}

void MeshCollider::addNavGeometry(NavGeometry& out) const {
  TriangleMeshShape shape;
  // Unit scale, because the matrix passed below applies the object's scale; baking it in here as
  // makeShape does would apply it twice.
  if (!triangles(Vec3(1.0f), shape)) return;
  out.addMesh(shape.vertices, shape.indices,
              transform().localToWorldMatrix() * glm::translate(Mat4(1.0f), center));
}

// ---------------------------------------------------------------- terrain

namespace {
// Hashes a lattice point and seed to a repeatable value: the low 24 bits map 0 to -1 and 0xFFFFFF
// to 1. Unsigned arithmetic wraps in a defined way, also for negative coordinates.
float lattice(int seed, int x, int z) {
  std::uint32_t h = std::uint32_t(seed) * 0x9E3779B9u;
  h ^= std::uint32_t(x) * 0x85EBCA6Bu;
  h = (h ^ (h >> 13)) * 0xC2B2AE35u;
  h ^= std::uint32_t(z) * 0x27D4EB2Fu;
  h = (h ^ (h >> 16)) * 0x85EBCA6Bu;
  h ^= h >> 13;
  return float(h & 0xFFFFFFu) / float(0xFFFFFF) * 2.0f - 1.0f;
}
// Zero slope at 0 and 1 lets neighbouring noise cells meet without a crease; 0.25 becomes 0.15625.
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }
float valueNoise(int seed, float x, float z) {
  // Floor rather than truncation keeps the fraction right below zero: x = -0.25 lies in cell -1 at
  // 0.75.
  const float fx = std::floor(x), fz = std::floor(z);
  const int ix = int(fx), iz = int(fz);
  const float tx = smooth(x - fx), tz = smooth(z - fz);
  const float a = lattice(seed, ix, iz), b = lattice(seed, ix + 1, iz);
  const float c = lattice(seed, ix, iz + 1), d = lattice(seed, ix + 1, iz + 1);
  return glm::mix(glm::mix(a, b, tx), glm::mix(c, d, tx), tz);
}
}  // namespace

// Sums octaves of halving amplitude and doubling frequency, then divides by the total amplitude
// (1.75 for three octaves) to stay within -1 to 1. The seed differs per octave, as otherwise all
// of them would read the same lattice value at the origin.
float terrainNoise(int seed, float x, float z, int octaves) {
  float sum = 0.0f, amp = 1.0f, norm = 0.0f, f = 1.0f;
  for (int o = 0; o < std::max(1, octaves); ++o) {
    sum += amp * valueNoise(seed + o * 1013, x * f, z * f);
    norm += amp;
    amp *= 0.5f;
    f *= 2.0f;
  }
  return sum / norm;
}

void TerrainCollider::reflect(Reflector<TerrainCollider>& r) {
  reflectBase(r);
  r.field("columns", &TerrainCollider::columns)
      .field("rows", &TerrainCollider::rows)
      .field("cellSize", &TerrainCollider::cellSize)
      .field("heights", &TerrainCollider::heights)
      .field("seed", &TerrainCollider::seed)
      .field("amplitude", &TerrainCollider::amplitude)
      .field("frequency", &TerrainCollider::frequency)
      .field("octaves", &TerrainCollider::octaves)
      .field("baseHeight", &TerrainCollider::baseHeight)
      .field("slope", &TerrainCollider::slope);
}

// Fills samples_ on first use and returns it from then on, stored row by row: with 5 columns, row
// 2, column 3 is index 13. Given heights are taken when their count matches exactly. Fewer than 2
// columns or rows make no cell, so the result stays empty.
const std::vector<float>& TerrainCollider::ownSamples() const {
  if (!samples_.empty()) return samples_;
  if (columns < 2 || rows < 2) return samples_;
  const std::size_t count = std::size_t(columns) * std::size_t(rows);
  if (heights.size() == count) {
    samples_ = heights;
    return samples_;
  }
  if (!heights.empty()) {
    log::warning("object '" + gameObject().name() + "': terrain has " + std::to_string(heights.size()) +
                 " heights for " + std::to_string(count) + " samples; generating them instead");
  }
  samples_.resize(count);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const float x = float(c) * cellSize, z = float(r) * cellSize;
      float h = baseHeight + slope.x * x + slope.y * z;
      if (amplitude != 0.0f) h += amplitude * terrainNoise(seed, x * frequency, z * frequency, octaves);
      samples_[std::size_t(r) * std::size_t(columns) + std::size_t(c)] = h;
    }
  }
  return samples_;
}

// A Terrain on the same object takes precedence over this component's own fields. It has one more
// sample than cells per side: 64 cells need 65. `heights` points into a vector owned by that
// Terrain or this collider, so a Grid must not be kept for later.
TerrainCollider::Grid TerrainCollider::grid() const {
  Grid g;
  if (Terrain* drawn = gameObject().getComponent<Terrain>()) {
    g.origin = drawn->gridOrigin() + center;
    g.columns = g.rows = drawn->cells + 1;
    g.cellSize = drawn->cellSize();
    g.heights = &drawn->heights();
    return g;
  }
  g.origin = transform().position() + center;
  g.columns = columns;
  g.rows = rows;
  g.cellSize = cellSize;
  g.heights = &ownSamples();
  return g;
}

std::optional<float> TerrainCollider::heightAt(float worldX, float worldZ) const {
  const Grid g = grid();
  if (!g.valid()) return std::nullopt;
  const float u = (worldX - g.origin.x) / g.cellSize, v = (worldZ - g.origin.z) / g.cellSize;
  if (u < 0 || v < 0 || u > float(g.columns - 1) || v > float(g.rows - 1)) return std::nullopt;
  // The far edge belongs to the last cell: with 5 columns, u = 4 gives c = 3 and tu = 1, which
  // reads the last sample without going past it.
  const int c = std::min(int(u), g.columns - 2), r = std::min(int(v), g.rows - 2);
  const float tu = u - float(c), tv = v - float(r);
  const auto& s = *g.heights;
  auto at = [&](int cc, int rr) { return s[std::size_t(rr) * std::size_t(g.columns) + std::size_t(cc)]; };
  const float h = glm::mix(glm::mix(at(c, r), at(c + 1, r), tu), glm::mix(at(c, r + 1), at(c + 1, r + 1), tu), tv);
  return g.origin.y + h;
}

std::optional<ColliderShape> TerrainCollider::makeShape(const Vec3&) const {
  const Grid g = grid();
  if (!g.valid()) return std::nullopt;
  return HeightfieldShape{g.columns, g.rows, g.cellSize, *g.heights};
}

void TerrainCollider::shapePose(Vec3& position, Quat& rotation) const {
  position = grid().origin;
  // grid() and heightAt ignore the object's rotation, so the collision shape must as well to match
  // them.
  rotation = Quat(1, 0, 0, 0);
}

void TerrainCollider::addNavGeometry(NavGeometry& out) const {
  const Grid g = grid();
  if (!g.valid()) return;
  out.addHeightfield(g.origin, g.columns, g.rows, g.cellSize, *g.heights);
}

// ---------------------------------------------------------------- character

void CharacterController::reflect(Reflector<CharacterController>& r) {
  reflectBase(r);
  r.field("radius", &CharacterController::radius)
      .field("height", &CharacterController::height)
      .field("stepOffset", &CharacterController::stepOffset)
      .field("slopeLimit", &CharacterController::slopeLimit)
      .field("skinWidth", &CharacterController::skinWidth)
      .field("crowd", &CharacterController::crowd);
}

std::optional<ColliderShape> CharacterController::makeShape(const Vec3&) const {
  return CapsuleShape{radius, height};
}

ColliderId CharacterController::create(Physics& physics) {
  CharacterSettings s;
  s.radius = radius;
  s.height = std::max(height, 2.0f * radius);
  s.stepOffset = stepOffset;
  s.slopeLimitDegrees = slopeLimit;
  s.skinWidth = skinWidth;
  shapePose(s.position, s.rotation);
  s.layers = layerBit(effectiveLayer());
  s.collideMask = ~layerBit(kCameraOnlyLayer);
  s.crowd = crowd;
  s.tag = syncedTag_;
  s.userValue = key_;
  return physics.collisionWorld().createCharacter(s);
}

// Unlike the base class this has no scale check: the capsule is not scaled, so a new pose is
// enough.
void CharacterController::syncPose() {
  if (!seeIfMoved()) return;
  Vec3 p;
  Quat q;
  shapePose(p, q);
  physics_->collisionWorld().setPose(id_, p, q);
}

void CharacterController::crowdAround(float range, std::vector<PhysicsWorld::CrowdNeighbour>& out) const {
  out.clear();
  if (live_ && id_.isValid()) physics_->collisionWorld().crowdNear(id_, transform().transformPoint(center), range, out);
}

CollisionFlags CharacterController::Move(const Vec3& motion) {
  if (!live_ || !id_.isValid()) {
    flags_ = CollisionFlags::None;
    grounded_ = false;
    velocity_ = Vec3(0.0f);
    return flags_;
  }
  // Takes in a teleport first; otherwise the sweep would start from the old place and the
  // write-back below would undo the teleport. `before` is read afterwards, which keeps the jump
  // out of velocity_.
  syncPose();
  PhysicsWorld& pw = physics_->collisionWorld();
  const Vec3 before = pw.pose(id_)->position;
  flags_ = pw.move(id_, motion);
  grounded_ = pw.isGrounded(id_);
  const Vec3 after = pw.pose(id_)->position;
  // The pose is the capsule's centre, not the object's origin: with center (0, 1, 0), unrotated
  // and unscaled, ending at (3, 1, 2) puts the object at (3, 0, 2).
  const Vec3 offset = transform().transformPoint(center) - transform().position();
  transform().setPosition(after - offset);
  // Marks this write as synced, so the next syncPose does not take it for a teleport.
  syncedVersion_ = transform().version();
  const float dt = world().deltaTime();
  // Uses the distance really covered, not the one asked for: 0.1 m in 0.02 s gives 5 m/s, and a
  // fully blocked move gives zero.
  velocity_ = dt > 0.0f ? (after - before) / dt : Vec3(0.0f);
  return flags_;
}

}  // namespace bt
