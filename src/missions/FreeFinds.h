#pragma once
// Things to find in free roam, and the name of each region as the rabbit
// enters it.
//
// A find is an object named by its store key (keys::FreeFinds) whose children
// are what is seen of it. Walking up to it finds it once for good: the store
// keeps it, its children go, and it takes the tag "Found", which the map's
// found marks follow. A find already in the store starts found.
//
// Regions are circles on the ground; the nearest one the rabbit stands in is
// where it is. Entering another shows its name for RegionSeconds.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Graphics.h"

namespace bt {

struct FindRegion {
  std::string Name;  // as shown
  Vec2 Centre{0.0f};  // x, z
  float Radius = 30.0f;
  static void reflect(Reflector<FindRegion>& r) {
    r.field("Name", &FindRegion::Name).field("Centre", &FindRegion::Centre).field("Radius", &FindRegion::Radius);
  }
};

inline constexpr const char* kFoundTag = "Found";

class FreeFinds : public Component {
 public:
  Ref<Transform> Player;
  std::vector<Ref<GameObject>> Finds;
  float ReachDistance = 1.5f;
  // A find's glint (its children with particles) is on only this near the rabbit:
  // thirty systems spread over the jungle would cost a draw each, seen or not.
  float GlintMetres = 35.0f;
  std::vector<FindRegion> Regions;
  Ref<Text> RegionText;
  float RegionSeconds = 3.5f;

  [[nodiscard]] int foundCount() const;
  // The region the rabbit is in (empty before it first stands in one).
  [[nodiscard]] const std::string& region() const { return region_; }

  static void reflect(Reflector<FreeFinds>& r);

 protected:
  void start() override;
  void update() override;

 private:
  void markFound(GameObject& find);
  void showRegion(double now);
  std::string region_;
  double regionShownAt_ = -1.0;
};

}  // namespace bt
