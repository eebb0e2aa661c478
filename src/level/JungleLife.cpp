/*
 * Moves animals along paths computed from the time, round the position and scale that place()
 * records in start(). update() finds the camera and whatever startles the birds, then takes each
 * kind in turn. near() switches perched birds, butterflies, fish and frogs by their distance from
 * the camera; sky birds skip that test. A perched bird also has a state, flownAt: negative while
 * it sits, otherwise its take-off time.
 */
#include "level/JungleLife.h"

#include <cmath>

#include "level/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace bt {

namespace {
// Yaw that turns +Z towards dir, ignoring its height: +X gives a quarter turn, a zero direction
// none.
Quat facing(const Vec3& dir) {
  return Quat(Vec3(0.0f, std::atan2(dir.x, dir.z), 0.0f));
}
}  // namespace

void JungleLife::reflect(Reflector<JungleLife>& r) {
  r.field("Birds", &JungleLife::Birds)
      .field("SkyBirds", &JungleLife::SkyBirds)
      .field("Butterflies", &JungleLife::Butterflies)
      .field("Fish", &JungleLife::Fish)
      .field("Frogs", &JungleLife::Frogs)
      .field("Rabbit", &JungleLife::Rabbit)
      .field("NearMetres", &JungleLife::NearMetres)
      .field("ScareMetres", &JungleLife::ScareMetres);
}

// Empty refs are skipped and the phase counts only those kept: 0, 2.399, 4.798 and so on.
void JungleLife::place(std::vector<Animal>& kind, const std::vector<Ref<Transform>>& refs) {
  for (const auto& r : refs) {
    Transform* t = r.get();
    if (!t) continue;
    // A fixed spread of phases, so the animals of a kind never move in step.
    kind.push_back({t, t->position(), t->localScale(), float(kind.size()) * 2.399f});
  }
}

void JungleLife::start() {
  place(birds_, Birds);
  place(skyBirds_, SkyBirds);
  place(butterflies_, Butterflies);
  place(fish_, Fish);
  place(frogs_, Frogs);
}

// Measured from home, not from where the animal has got to, so its own wandering cannot flick it
// on and off.
bool JungleLife::near(Animal& a, const Vec3& eye) {
  const bool on = glm::length(a.home - eye) <= NearMetres;
  GameObject& g = a.t->gameObject();
  if (g.activeSelf() != on) g.setActive(on);
  return on;
}

void JungleLife::update() {
  Vec3 eye{0.0f};
  for (GameObject* cam : world().objectsWithTag("MainCamera")) {
    if (cam->activeInHierarchy()) {
      eye = cam->transform().position();
      break;
    }
  }
  const double now = world().time().time;
  // Wrapped each hour so that the float keeps fine steps for the sines; flownAt is compared with
  // the double instead.
  const float t = float(std::fmod(now, 3600.0));
  const Transform* rabbit = Rabbit.get();
  if (!rabbit && GameManager::Instance) rabbit = GameManager::Instance->Player.get();
  const bool rabbitHere = rabbit && rabbit->gameObject().activeInHierarchy();

  for (Animal& b : birds_) {
    if (b.flownAt < 0.0) {
      if (!near(b, eye)) continue;
      Vec3 off = rabbitHere ? b.home - rabbit->position() : Vec3(100.0f);
      off.y = 0.0f;
      if (rabbitHere && glm::length(off) < ScareMetres) {
        // Take-off falls through to the flight code below in this same frame, with flown at 0.
        b.flownAt = now;
        // Normalising a zero offset would give NaN, so a rabbit right on the bird sends it along
        // +Z.
        b.away = glm::length(off) > 0.01f ? glm::normalize(off) : Vec3(0, 0, 1);
      } else {
        // Pecking: a little bob now and then.
        b.t->setPosition(b.home + Vec3(0.0f, 0.02f * std::max(0.0f, std::sin(t * 5.0f + b.phase)), 0.0f));
        b.t->setLocalScale(b.scale * Vec3(0.5f, 1.0f, 1.0f));  // wings folded
        continue;
      }
    }
    const float flown = float(now - b.flownAt);
    if (flown > 9.0f) {
      // Back to its place once the rabbit has gone on.
      Vec3 off = rabbitHere ? b.home - rabbit->position() : Vec3(100.0f);
      off.y = 0.0f;
      // Three times the scare range, 15 m by default, so a bird does not land only to take off
      // again. With no rabbit the flat offset is about 141 m. near() switches the bird back on in
      // a later frame.
      if (glm::length(off) > ScareMetres * 3.0f) {
        b.flownAt = -1.0;
        b.t->setPosition(b.home);
      } else if (b.t->gameObject().activeSelf()) {
        b.t->gameObject().setActive(false);
      }
      continue;
    }
    if (!b.t->gameObject().activeSelf()) b.t->gameObject().setActive(true);
    // After 1 s it is 5 m out and 2.8 m up; at 9 s, when it is hidden, 45 m out and 46.8 m up.
    const Vec3 at = b.home + b.away * (5.0f * flown) + Vec3(0.0f, 2.5f * flown + 0.3f * flown * flown, 0.0f);
    b.t->setPosition(at);
    b.t->setRotation(facing(b.away));
    b.t->setLocalScale(b.scale * Vec3(0.3f + 0.7f * std::abs(std::sin(flown * 22.0f)), 1.0f, 1.0f));
  }

  for (Animal& b : skyBirds_) {
    const float a = t * 0.12f + b.phase;
    // Each bird keeps one ring, between 20 and 32 m from the camera. The camera's height is left
    // out below, so home.y is a world height.
    const float radius = 26.0f + 6.0f * std::sin(b.phase * 3.0f);
    const Vec3 at = Vec3(eye.x, 0.0f, eye.z) + Vec3(std::cos(a) * radius, b.home.y + std::sin(a * 2.0f), std::sin(a) * radius);
    b.t->setPosition(at);
    b.t->setRotation(facing(Vec3(-std::sin(a), 0.0f, std::cos(a))));
    // Gliding, with a few beats of the wings now and then.
    const float beat = std::sin(t * 0.7f + b.phase) > 0.6f ? std::abs(std::sin(t * 14.0f)) : 1.0f;
    b.t->setLocalScale(b.scale * Vec3(0.4f + 0.6f * beat, 1.0f, 1.0f));
  }

  for (Animal& f : butterflies_) {
    if (!near(f, eye)) continue;
    const float p = f.phase;
    const Vec3 at = f.home + Vec3(std::sin(t * 0.5f + p) * 2.5f, 0.25f * std::sin(t * 2.3f + p) + 0.1f * std::sin(t * 9.0f),
                                  std::sin(t * 0.37f + p * 1.7f) * 2.5f);
    // The rate of change of the path's x and z, without the shared 2.5, as only the direction
    // counts.
    const Vec3 ahead = Vec3(std::cos(t * 0.5f + p) * 0.5f, 0.0f, std::cos(t * 0.37f + p * 1.7f) * 0.37f);
    f.t->setPosition(at);
    f.t->setRotation(facing(ahead));
    f.t->setLocalScale(f.scale * Vec3(0.25f + 0.75f * std::abs(std::sin(t * 16.0f + p)), 1.0f, 1.0f));
  }

  for (Animal& f : fish_) {
    if (!near(f, eye)) continue;
    const float a = t * 0.35f + f.phase;
    // From 1.5 m to just under 3: a phase of 2.399 leaves 0.899, so a radius of 2.399 m.
    const float radius = 1.5f + std::fmod(f.phase, 1.5f);
    f.t->setPosition(f.home + Vec3(std::cos(a) * radius, 0.05f * std::sin(t * 1.3f + f.phase), std::sin(a) * radius));
    f.t->setRotation(facing(Vec3(-std::sin(a), 0.0f, std::cos(a))));
  }

  for (Animal& f : frogs_) {
    if (!near(f, eye)) continue;
    // A hop of half a second every four, out and back along the bank.
    const float cycle = std::fmod(t + f.phase, 8.0f);
    const float out = cycle < 4.0f ? 0.0f : 1.0f;
    const float hop = std::fmod(cycle, 4.0f);
    const float s = hop < 0.5f ? hop / 0.5f : 1.0f;
    const Vec3 dir = Vec3(std::sin(f.phase), 0.0f, std::cos(f.phase));
    // The first half of the cycle hops home, the second hops out. At 4.25 s, s is 0.5, so the frog
    // is 0.25 m out and 0.18 m up; from 4.5 s it sits 0.5 m out until the cycle wraps, where 1 - s
    // starts from the same spot.
    const float along = 0.5f * (out > 0.5f ? s : 1.0f - s);
    const float up = hop < 0.5f ? 0.18f * std::sin(3.14159f * s) : 0.0f;
    f.t->setPosition(f.home + dir * along + Vec3(0.0f, up, 0.0f));
    f.t->setRotation(facing(out > 0.5f ? dir : -dir));
  }
}

}  // namespace bt
