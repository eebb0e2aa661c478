/*
 * Moves a follower after the player while keeping it out of the camera's view. Each update settles
 * the range first, then picks a place with goal, and then either stands or walks there through
 * steering_. All the camera geometry is done on the ground plane, so heights play no part in it.
 */
#include "creatures/PlayerFollow.h"

#include <optional>

#include "creatures/EnemyAnimations.h"
#include "platform/camera/Camera.h"
#include "platform/core/World.h"

namespace bt {

void PlayerFollow::reflect(Reflector<PlayerFollow>& r) {
  r.field("Player", &PlayerFollow::Player)
      .field("mainModel", &PlayerFollow::mainModel)
      .field("MoveSpeed", &PlayerFollow::MoveSpeed)
      .field("MinDist", &PlayerFollow::MinDist)
      .field("DetectDistance", &PlayerFollow::DetectDistance)
      .field("LineClearance", &PlayerFollow::LineClearance)
      .field("LineSpread", &PlayerFollow::LineSpread)
      .field("SideDistance", &PlayerFollow::SideDistance)
      .field("PlaceReached", &PlayerFollow::PlaceReached);
}

namespace {
Vec2 ground(const Vec3& v) { return {v.x, v.z}; }

// The camera whose view the follower keeps out of: the one drawing the frame.
std::optional<Vec3> cameraAt(const World& world) {
  const Camera* camera = Camera::current(world);
  if (!camera) return std::nullopt;
  return camera->transform().position();
}
}  // namespace

// Splits the offset from the player into a part along the line to the camera and a part across it.
// Points ahead of the player or behind the camera are outside.
bool PlayerFollow::inCameraLine(const Vec3& at, const Vec3& camera, const Vec3& player) const {
  const Vec2 line = ground(camera) - ground(player);
  const float length = glm::length(line);
  if (length < 1e-3f) return false;
  const Vec2 back = line / length;
  const Vec2 rel = ground(at) - ground(player);
  const float along = glm::dot(rel, back);
  if (along < 0.0f || along > length) return false;
  const float across = std::abs(rel.x * back.y - rel.y * back.x);
  // With the default fields, a follower 2 m towards the camera is in the way when it is less than
  // 1.1 + 2 * 0.3 = 1.7 m off the line.
  return across < LineClearance + along * LineSpread;
}

Vec3 PlayerFollow::goal(const Vec3& player) const {
  const auto camera = cameraAt(world());
  if (!camera) return player;
  Vec2 back = ground(*camera) - ground(player);
  if (glm::length(back) < 1e-3f) return player;
  back = glm::normalize(back);
  const Vec2 rel = ground(transform().position()) - ground(player);
  // Ahead of the player it is out of the view of it: straight there.
  if (glm::dot(rel, back) < 0.0f) return player;
  // Beside the player on the side it already is, so it never crosses the line to get there.
  const float cross = rel.x * back.y - rel.y * back.x;
  // With back (0, 1) and the follower at (1, 1) from the player, cross is 1 and side is (1, 0),
  // the side it is on. Exactly on the line, cross is 0 and the positive side is taken.
  const Vec2 side = (cross >= 0.0f ? 1.0f : -1.0f) * Vec2(back.y, -back.x);
  const Vec2 place = ground(player) + side * SideDistance;
  return {place.x, player.y, place.y};
}

void PlayerFollow::update() {
  const Transform* player = Player.get();
  if (!player) return;
  const EnemyAnimations* clips = gameObject().getComponent<EnemyAnimations>();
  using creatures::clipName;

  const Vec3 target = player->position();
  const Vec3 toPlayer = target - transform().position();
  const float d = glm::length(toPlayer);
  // From a range of 0 with the player 120 m off, the range goes 50, 100, 150, and the walk starts
  // in the third frame.
  if (d >= DetectDistance) DetectDistance += kFollowRangeStep;
  if (d > DetectDistance) {
    // Standing also stops the crowd agent, which would otherwise keep heading for its last target.
    steering_.stand(*this);
    return;
  }

  const std::string& idle = clipName(clips, &EnemyAnimations::idle);
  creatures::crossFade(mainModel, idle);
  const Vec3 place = goal(target);
  const auto camera = cameraAt(world());
  const bool inLine = camera && inCameraLine(transform().position(), *camera, target);
  const Vec3 toPlace = place - transform().position();
  const bool there = glm::length(Vec2(toPlace.x, toPlace.z)) < PlaceReached;
  // Being near enough is not enough on the camera's line: there it keeps walking until it is out
  // of the cone.
  if ((d < float(MinDist) || there) && !inLine) {
    steering_.stand(*this);
    creatures::faceFlat(transform(), toPlayer);
    creatures::crossFade(mainModel, idle);
    return;
  }
  const Vec3 moved = steering_.walk(*this, place, float(MoveSpeed));
  // A blocked step covers almost nothing and gives no usable heading, so the follower looks at the
  // player instead.
  creatures::faceFlat(transform(), glm::length(moved) > 1e-4f ? moved : toPlayer);
  // A hard play ends the idle blend begun above; a run already playing carries on.
  const std::string& run = clipName(clips, &EnemyAnimations::run);
  if (Animation* a = animationOf(mainModel); a && !run.empty()) a->Play(run);
}

// Gives the agent back, so a disabled follower takes up no room in the crowd.
void PlayerFollow::onDisable() { steering_.release(); }

}  // namespace bt
