#pragma once
// What a person at the screen sees of the level, for the novice bot: the
// rabbit, what the play camera shows (on screen, in front, near enough and not
// behind a level surface), the minimap's marks (read off the drawn map: where
// the mark sits, and whether it is pinned to the map's edge, which tells only
// the way), and whether the action button is up.
//
// Nothing here reads a position that is not on the screen in some form.

#include <optional>
#include <vector>

#include "platform/core/Math.h"

namespace bt {

class World;
class GameManager;

struct SeenThing {
  Vec3 at{0.0f};
  bool wayOnly = false;  // a mark on the map's edge: the way to it, not where it is
};

struct Sighting {
  double t = 0.0;
  Vec3 self{0.0f};
  std::vector<SeenThing> enemies;
  std::vector<SeenThing> family;
  std::optional<SeenThing> goal;
  bool actionOffered = false;
};

// A person sees this far into the jungle's haze.
inline constexpr float kSightMetres = 50.0f;

[[nodiscard]] Sighting lookAtScreen(World& world, GameManager& gm);

}  // namespace bt
