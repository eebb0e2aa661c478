#pragma once
// Small plants (bushes, grass, flowers, mushrooms) that get out of the way.
//
// A Foliage component marks its object's Model as vegetation the view may be
// seen through. After the late updates of every frame FoliageFade judges each
// copy by its model's bounds: one whose bounds come within kMargin of the
// line from the rendering camera to the body centre of that camera's follow
// target fades, over kFadeSeconds of game time, to kFadedCover (the share of
// its pixels still drawn, as a screen-door dither), and comes back as
// smoothly once the line has moved kKeepMargin off it (the wider margin keeps
// a line grazing the bounds from flickering it). Without a follow target on
// the rendering camera everything comes back.
//
// Sight tests (the trace's playerVisible) take a copy at or below
// kSeeThroughCover as not there, and any other as opaque.

#include <memory>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class World;
struct ModelAsset;

struct Bounds {
  Vec3 lo{0.0f}, hi{-1.0f};  // lo above hi: empty
  [[nodiscard]] bool empty() const { return lo.x > hi.x; }
};

// Whether the segment from a to b comes within `margin` of the box (a box
// grown by the margin on every side, slightly generous at its corners).
[[nodiscard]] bool segmentNearBounds(const Vec3& a, const Vec3& b, const Bounds& box, float margin);

class Foliage : public Component {
 public:
  static constexpr float kFadedCover = 0.25f;
  static constexpr float kSeeThroughCover = 0.3f;
  static constexpr float kFadeSeconds = 0.15f;
  static constexpr float kMargin = 0.3f;
  static constexpr float kKeepMargin = 0.45f;

  // Share of the copy's pixels drawn now: 1 solid, down to kFadedCover.
  [[nodiscard]] float cover() const { return cover_; }
  [[nodiscard]] bool seeThrough() const { return cover_ <= kSeeThroughCover; }
  // World bounds of the model as placed now; empty without a model.
  [[nodiscard]] Bounds bounds();
  // Whether the segment from a to b comes within `margin` metres of the
  // model's box as placed now (turned with the copy, not its world bounds).
  [[nodiscard]] bool nearSegment(const Vec3& a, const Vec3& b, float margin);

  static void reflect(Reflector<Foliage>&) {}

 private:
  friend class FoliageFade;
  float cover_ = 1.0f;
  bool fading_ = false;
  // The model's box in the object's space, and where it stands now: taken
  // again only when the copy (or a parent) moved, as judging a thousand
  // copies a frame must cost next to nothing.
  void place();
  std::shared_ptr<const ModelAsset> asset_;  // whose box `local_` is
  Bounds local_;
  unsigned placedAt_ = 0;  // the transform's version when placed
  bool placed_ = false;
  Vec3 centre_{0.0f};      // of the box, world space
  float reach_ = 0.0f;     // metres from centre_ to the box's farthest corner
  Mat4 toLocal_{1.0f};
  float leastScale_ = 1.0f;
};

// The line the fade keeps clear, eye first; none without a rendering camera
// that follows a target.
struct SightLine {
  Vec3 eye{0.0f};
  Vec3 target{0.0f};
};
[[nodiscard]] std::optional<SightLine> followSightLine(const World& world);

class FoliageFade {
 public:
  explicit FoliageFade(World& world);
  FoliageFade(const FoliageFade&) = delete;
  FoliageFade& operator=(const FoliageFade&) = delete;

  void step(float dt);

 private:
  World* world_;
};

}  // namespace bt
