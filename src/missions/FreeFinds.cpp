/*
 * Checks the player's position each frame against a list of finds and a list of ground circles.
 * start restores finds from the store, and markFound gives both restored and new ones the tag that
 * update skips and foundCount counts. The region last entered and its time feed showRegion, which
 * drives the label's fade.
 */
#include "missions/FreeFinds.h"

#include <algorithm>

#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "platform/scene/ParticleSystem.h"

namespace bt {

void FreeFinds::reflect(Reflector<FreeFinds>& r) {
  r.field("Player", &FreeFinds::Player)
      .field("Finds", &FreeFinds::Finds)
      .field("ReachDistance", &FreeFinds::ReachDistance)
      .field("GlintMetres", &FreeFinds::GlintMetres)
      .field("Regions", &FreeFinds::Regions)
      .field("RegionText", &FreeFinds::RegionText)
      .field("RegionSeconds", &FreeFinds::RegionSeconds);
}

int FreeFinds::foundCount() const {
  int n = 0;
  for (const auto& f : Finds) n += f && f->compareTag(kFoundTag) ? 1 : 0;
  return n;
}

void FreeFinds::start() {
  PrefStore& prefs = prefsOf(world());
  for (const auto& f : Finds) {
    GameObject* find = f.get();
    if (!find) continue;
    if (prefs.getInt(find->name()) == 1) {
      markFound(*find);
      continue;
    }
    // Glints come on as the rabbit nears, once play begins.
    for (Transform* child : find->transform().children()) {
      if (child->gameObject().getComponent<ParticleSystem>()) child->gameObject().setActive(false);
    }
  }
  if (Text* t = RegionText.get()) t->gameObject().setActive(false);
}

void FreeFinds::markFound(GameObject& find) {
  find.setTag(kFoundTag);
  for (Transform* child : find.transform().children()) child->gameObject().setActive(false);
}

void FreeFinds::update() {
  const Transform* player = Player.get();
  if (!player || !player->gameObject().activeInHierarchy()) return;
  // Nothing is found, nor a region named, over the opening flight and its panel.
  if (const GameManager* gm = GameManager::Instance; gm && !gm->playerControlsLive()) {
    // Keeps the label's clock running, so a name already up still fades out.
    showRegion(world().time().time);
    return;
  }
  const Vec3 at = player->position();
  for (const auto& f : Finds) {
    GameObject* find = f.get();
    if (!find || find->compareTag(kFoundTag)) continue;
    Vec3 d = find->transform().position() - at;
    d.y *= 0.5f;  // a find on a bank above the path still counts when the rabbit stands by it
    // A find 2 m up and 1 m away measures about 1.41, inside a ReachDistance of 1.5, though it is
    // really about 2.24 away.
    const float dist = glm::length(d);
    for (Transform* child : find->transform().children()) {
      GameObject& c = child->gameObject();
      if (c.getComponent<ParticleSystem>() && c.activeSelf() != (dist <= GlintMetres)) c.setActive(dist <= GlintMetres);
    }
    if (dist > ReachDistance) continue;
    prefsOf(world()).setInt(find->name(), 1);
    markFound(*find);
  }

  const FindRegion* in = nullptr;
  float best = 0.0f;
  // Overlapping circles go to the nearest centre: 10 m beats 20 m, and a tie keeps the earlier
  // entry.
  for (const FindRegion& r : Regions) {
    const float dist = glm::length(Vec2(at.x, at.z) - r.Centre);
    if (dist <= r.Radius && (!in || dist < best)) {
      in = &r;
      best = dist;
    }
  }
  const double now = world().time().time;
  // Outside the circles region_ keeps its last name, so stepping out and back into the same region
  // doesn't show it again.
  if (in && in->Name != region_) {
    region_ = in->Name;
    regionShownAt_ = now;
  }
  showRegion(now);
}

void FreeFinds::showRegion(double now) {
  Text* t = RegionText.get();
  if (!t) return;
  // A negative time means no region has been entered yet; the huge age keeps the label off.
  const double shown = regionShownAt_ < 0.0 ? 1e9 : now - regionShownAt_;
  const bool on = shown < double(RegionSeconds);
  if (t->gameObject().activeSelf() != on) t->gameObject().setActive(on);
  if (!on) return;
  t->text = region_;
  // Fades in and out over a third of a second, so it never flashes.
  const float edge = std::clamp(std::min(float(shown), RegionSeconds - float(shown)) / 0.35f, 0.0f, 1.0f);
  // At RegionSeconds 3.5, alpha is 0.2 after 0.07 s, full from 0.35 s to 3.15 s, and 0.2 again at
  // 3.43 s.
  t->color.a = edge;
  t->outline.a = edge;
}

}  // namespace bt
