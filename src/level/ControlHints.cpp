/*
 * Chooses what the hint box says, then where it can stand without hiding what the player must see.
 * Each frame update() writes a wording, or an empty string, into the text element, and the later
 * place() reads that element to learn whether a box is showing at all. For a showing box,
 * keptClear() turns the goals, near enemies and the player into canvas points, and hintPlace()
 * weighs those against two candidate rects. The text element is the only link between the two
 * halves, so the wording must be set before the placing.
 */
#include "level/ControlHints.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "level/DeviceWording.h"
#include "level/GameManager.h"
#include "level/ScreenBox.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"

namespace bt {

namespace {
bool covers(const Rect& r, const std::vector<Vec2>& points, float clearance) {
  // Growing the rect by the clearance on each side turns a distance check into a plain containment
  // test: with 24, a 100-wide box is tested as 148 wide.
  const Rect grown{r.x - clearance, r.y - clearance, r.w + 2.0f * clearance, r.h + 2.0f * clearance};
  return std::any_of(points.begin(), points.end(), [&](Vec2 p) { return grown.contains(p); });
}
}  // namespace

Rect hintPlace(const Rect& top, const Rect& bottom, const std::vector<Vec2>& clear, float clearance) {
  // Leaving the top must gain something: if both places are covered the box stays at the top. An
  // empty point list covers nothing, so it also gives the top.
  if (!covers(top, clear, clearance) || covers(bottom, clear, clearance)) return top;
  return bottom;
}

void ControlHints::reflect(Reflector<ControlHints>& r) {
  r.field("hint", &ControlHints::hint)
      .field("actionButton", &ControlHints::actionButton)
      .field("walkHint", &ControlHints::walkHint)
      .field("walkHintPad", &ControlHints::walkHintPad)
      .field("walkHintTouch", &ControlHints::walkHintTouch)
      .field("actionHint", &ControlHints::actionHint)
      .field("actionHintPad", &ControlHints::actionHintPad)
      .field("actionHintTouch", &ControlHints::actionHintTouch)
      .field("biteHint", &ControlHints::biteHint)
      .field("biteHintPad", &ControlHints::biteHintPad)
      .field("biteHintTouch", &ControlHints::biteHintTouch)
      .field("biteHintRange", &ControlHints::biteHintRange)
      .field("bottomGap", &ControlHints::bottomGap)
      .field("clearance", &ControlHints::clearance);
}

std::string ControlHints::pick(const std::string& keys, const std::string& pad, const std::string& touch) const {
  return wordFor(world(), keys, pad, touch);
}

void ControlHints::update() {
  Text* text = hint.get();
  if (!text) return;
  GameManager* gm = GameManager::Instance;
  const bool playing = gm && gm->playerControlsLive();
  const GameObject* button = actionButton.get();
  const Transform* player = gm ? gm->Player.get() : nullptr;
  std::string shown;
  // The action hint outranks the others and does not depend on live controls, so it shows whenever
  // its button does.
  if (button && button->activeInHierarchy()) {
    shown = pick(actionHint, actionHintPad, actionHintTouch);
  } else if (playing) {
    const bool checkpoint = !world().objectsWithTag("Checkpoint").empty();
    bool enemyNear = false;
    for (GameObject* o : world().objectsWithTag("Enemy")) {
      // Without a player no enemy counts as near, and one at exactly the range does not either.
      if (player && glm::distance(o->transform().position(), player->position()) < biteHintRange) enemyNear = true;
    }
    // The first enemy met is where biting is taught.
    if (enemyNear) shown = pick(biteHint, biteHintPad, biteHintTouch);
    else if (checkpoint) shown = pick(walkHint, walkHintPad, walkHintTouch);
  }
  text->text = shown;
  // A backdrop on the same element only while there is something to read.
  if (auto* backdrop = text->gameObject().getComponent<Image>()) backdrop->color.a = shown.empty() ? 0.0f : 0.45f;
}

}  // namespace bt

namespace bt {

void ControlHints::lateUpdate() { place(); }

std::vector<Vec2> ControlHints::keptClear(float canvasScale) const {
  std::vector<Vec2> points;
  const CanvasProjection project(world(), canvasScale);
  // With no usable projection the list is empty, which leaves the box at the top.
  if (!project.valid()) return points;
  auto add = [&](const Vec3& p) {
    if (const auto at = project(p)) points.push_back(*at);
  };
  // A goal's marker rises from its foot; the rabbit from its feet to its ears.
  for (GameObject* goal : world().objectsWithTag("Checkpoint")) {
    const Vec3 at = goal->transform().position();
    for (float up : {0.0f, 1.0f, 2.0f}) add(at + Vec3(0.0f, up, 0.0f));
  }
  if (const GameManager* gm = GameManager::Instance; gm && gm->Player) {
    const Vec3 at = gm->Player->position();
    for (float up : {0.0f, 0.6f, 1.2f}) add(at + Vec3(0.0f, up, 0.0f));
    // Where enemies are the goal, the ones the bite hint speaks of.
    for (GameObject* enemy : world().objectsWithTag("Enemy")) {
      const Vec3 e = enemy->transform().position();
      if (glm::distance(e, at) < biteHintRange) {
        for (float up : {0.0f, 0.5f}) add(e + Vec3(0.0f, up, 0.0f));
      }
    }
  }
  return points;
}

void ControlHints::place() {
  Text* text = hint.get();
  if (!text || text->text.empty()) return;
  auto* rt = text->gameObject().getComponent<RectTransform>();
  const Canvas* canvas = rt ? box_.restore(*rt) : nullptr;
  if (!canvas) return;
  const Rect area = canvas->area();
  const Rect top = rt->rect();
  // Centred, and measured up from the lower edge because y grows downwards: in a 1920 by 1080 area
  // at the origin, a 600 by 100 box with a gap of 24 lands at (660, 956).
  const Rect bottom{area.x + (area.w - top.w) * 0.5f, area.y + area.h - bottomGap - top.h, top.w, top.h};
  const Rect r = hintPlace(top, bottom, keptClear(canvas->scaleFactor()), clearance);
  if (r != top) ScreenBox::moveTo(*rt, r, area);
}

}  // namespace bt
