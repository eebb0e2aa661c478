/*
 * Fades plants that stand between the camera and the body it follows. Once a frame, step() fetches
 * the sight line, tests each copy against it with nearSegment() and moves its cover a little
 * towards faded or solid. nearSegment() and bounds() both go through place(), which refreshes the
 * cached box and matrices, so those fields are current only after that call. The box itself comes
 * from a cache shared by copies of the same asset.
 */
#include "platform/world/Foliage.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <vector>

#include "platform/anim/ModelAsset.h"
#include "platform/camera/Camera.h"
#include "platform/camera/FollowCamera.h"
#include "platform/core/World.h"
#include "platform/world/LineOfSight.h"
#include "platform/world/Model.h"

namespace bt {

// Clips the segment's 0..1 range against the grown box one axis at a time and fails once nothing
// is left. Along x, a segment from 0 to 10 and a box from 4 to 6 with margin 1 leave 0.3 to 0.7. A
// segment of no length becomes a point-in-box test.
bool segmentNearBounds(const Vec3& a, const Vec3& b, const Bounds& box, float margin) {
  if (box.empty()) return false;
  const Vec3 lo = box.lo - Vec3(margin), hi = box.hi + Vec3(margin);
  const Vec3 d = b - a;
  float t0 = 0.0f, t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-9f) {
      if (a[i] < lo[i] || a[i] > hi[i]) return false;
      continue;
    }
    float u = (lo[i] - a[i]) / d[i], v = (hi[i] - a[i]) / d[i];
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

namespace {
// The rest pose's box of a model (scenery never animates), worked out once per
// asset: the first frame judges every copy in the jungle.
Bounds restBox(const std::shared_ptr<const ModelAsset>& asset) {
  static std::map<const ModelAsset*, std::pair<std::weak_ptr<const ModelAsset>, Bounds>> known;
  auto it = known.find(asset.get());
  // A new asset can land at the address of a freed one, so the pointer alone is not enough; the
  // weak pointer must still lead to this asset.
  if (it != known.end() && it->second.first.lock() == asset) return it->second.second;
  Bounds box;
  std::vector<Mat4> nodes;
  computeWorldMatrices(*asset, asset->restPose(), nodes);
  for (std::size_t n = 0; n < asset->nodes.size() && n < nodes.size(); ++n) {
    for (int mi : asset->nodes[n].meshes) {
      if (mi < 0 || std::size_t(mi) >= asset->meshes.size()) continue;
      for (const Vertex& v : asset->meshes[std::size_t(mi)].data.vertices) {
        const Vec3 p = Vec3(nodes[n] * Vec4(v.position, 1.0f));
        box.lo = box.empty() ? p : glm::min(box.lo, p);
        box.hi = box.empty() ? p : glm::max(box.hi, p);
      }
    }
  }
  // Assets that are gone leave room for the new.
  for (auto k = known.begin(); k != known.end();) k = k->second.first.expired() ? known.erase(k) : std::next(k);
  known[asset.get()] = {asset, box};
  return box;
}
}  // namespace

void Foliage::place() {
  const unsigned version = transform().version();
  // Without an asset the work is repeated on each call, so a model that arrives late is picked up
  // even if the copy stands still.
  if (placed_ && asset_ && version == placedAt_) return;
  placed_ = true;
  placedAt_ = version;
  auto* model = gameObject().getComponent<Model>();
  const auto asset = model ? model->asset() : nullptr;
  if (asset != asset_) {
    asset_ = asset;
    local_ = asset ? restBox(asset) : Bounds{};
  }
  // The fields below keep their old values here, so callers check local_.empty() before using
  // them.
  if (local_.empty()) return;
  const Mat4& m = transform().localToWorldMatrix();
  const Vec3 s = glm::abs(transform().lossyScale());
  leastScale_ = std::min({s.x, s.y, s.z});
  centre_ = Vec3(m * Vec4((local_.lo + local_.hi) * 0.5f, 1.0f));
  // Half the diagonal times the largest scale, so the sphere holds the box however it is
  // stretched: a 2 by 2 by 1 box at scale 2 reaches 3.
  reach_ = glm::length(local_.hi - local_.lo) * 0.5f * std::max({s.x, s.y, s.z});
  toLocal_ = glm::inverse(m);
}

Bounds Foliage::bounds() {
  place();
  if (local_.empty()) return {};
  const Mat4& m = transform().localToWorldMatrix();
  Bounds out;
  for (int corner = 0; corner < 8; ++corner) {
    // Each bit of `corner` picks low or high on one axis; 5 is high x, low y, high z. Under
    // rotation, any corner can become an extreme.
    const Vec3 c((corner & 1) ? local_.hi.x : local_.lo.x, (corner & 2) ? local_.hi.y : local_.lo.y,
                 (corner & 4) ? local_.hi.z : local_.lo.z);
    const Vec3 p = Vec3(m * Vec4(c, 1.0f));
    out.lo = corner == 0 ? p : glm::min(out.lo, p);
    out.hi = corner == 0 ? p : glm::max(out.hi, p);
  }
  return out;
}

bool Foliage::nearSegment(const Vec3& a, const Vec3& b, float margin) {
  place();
  // A copy flattened to almost nothing has no usable inverse matrix, and the margin is divided by
  // this scale below.
  if (local_.empty() || !(leastScale_ > 1e-6f)) return false;
  // Most copies are far from the line: the sphere round the box turns them away cheaply.
  const Vec3 d = b - a;
  const float len2 = glm::dot(d, d);
  const float t = len2 > 0.0f ? std::clamp(glm::dot(centre_ - a, d) / len2, 0.0f, 1.0f) : 0.0f;
  const Vec3 off = a + d * t - centre_;
  const float reach = reach_ + margin;
  if (glm::dot(off, off) > reach * reach) return false;
  // In the copy's own space the box is tight however the copy is turned; the
  // margin shrinks by the least scale, so it is at least `margin` in metres.
  return segmentNearBounds(Vec3(toLocal_ * Vec4(a, 1.0f)), Vec3(toLocal_ * Vec4(b, 1.0f)), local_,
                           margin / leastScale_);
}

std::optional<SightLine> followSightLine(const World& world) {
  const Camera* cam = Camera::current(world);
  if (!cam) return std::nullopt;
  // Switched off or not, the play camera's target is whom the view is about.
  const auto* follow = cam->gameObject().getComponent<FollowCamera>();
  const Transform* target = follow ? follow->target.get() : nullptr;
  if (!target || !target->gameObject().activeInHierarchy()) return std::nullopt;
  return SightLine{cam->transform().position(), bodyCentre(*target).point};
}

FoliageFade::FoliageFade(World& world) : world_(&world) {
  // The system holds `this`, so the object must live as long as the world may run it.
  world.addSystem(World::Phase::PostLate, [this] { step(world_->time().deltaTime); });
}

void FoliageFade::step(float dt) {
  const std::optional<SightLine> line = followSightLine(*world_);
  // Works out to 5 per second: a 0.016 s frame changes the cover by 0.08, and the full way from 1
  // to 0.25 takes 0.15 s.
  const float change = dt * (1.0f - Foliage::kFadedCover) / Foliage::kFadeSeconds;
  for (Foliage* f : world_->findObjectsOfType<Foliage>()) {
    if (line) {
      const float margin = f->fading_ ? Foliage::kKeepMargin : Foliage::kMargin;
      f->fading_ = f->nearSegment(line->eye, line->target, margin);
    } else {
      f->fading_ = false;
    }
    f->cover_ = f->fading_ ? std::max(Foliage::kFadedCover, f->cover_ - change) : std::min(1.0f, f->cover_ + change);
  }
}

}  // namespace bt
