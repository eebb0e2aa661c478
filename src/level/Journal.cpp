#include "level/Journal.h"

#include <cmath>
#include <iterator>

#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/world/Model.h"

namespace bt {

namespace journal {

const std::vector<Entry>& entries() {
  // Creatures first, then the places from the middle outwards, then free roam's finds. A creature's
  // tagged parts come before its untagged one, which takes any other.
  static const std::vector<Entry> list = {
      {"rabbit", "Rabbit", "That's you: quick feet, long ears and a bite for anyone who hurts the family.",
       Kind::Creature, "rabbit", "Player"},
      {"mate", "Mate", "Found in danger at the glade; now never far from your side.", Kind::Creature, "rabbit",
       "Ally"},
      {"kid", "Kids", "Born in the burrow, always hungry, always curious.", Kind::Creature, "rabbit_kid"},
      {"elder", "Old rabbits", "They raised you, and wait at the burrow for news of the jungle.", Kind::Creature,
       "rabbit"},
      {"scorpion", "Scorpion", "Slow, stubborn and armed with a sting: bite it before it bites you.",
       Kind::Creature, "scorpion"},
      {"chicken", "Chicken", "Runs away clucking, but never very far from the farm.", Kind::Creature, "chicken"},
      {"clearing", "Burrow clearing", "The sunny heart of the jungle, where every path begins.", Kind::Place},
      {"home", "The burrow", "Home: dry, warm and safe, with room for a whole family.", Kind::Place},
      {"bigtree", "Big tree", "The tallest tree for miles, seen from almost anywhere.", Kind::Place},
      {"meadow", "Meadow", "Open grass and flowers to the west, with nowhere to hide.", Kind::Place},
      {"glade", "Glade", "A quiet clearing at the forest's edge, where scorpions lurk.", Kind::Place},
      {"forest", "Dense forest", "Dark and tangled: the trees close over the path.", Kind::Place},
      {"farm", "Farm edge", "A fenced yard with nests, where the chickens live.", Kind::Place},
      {"pond", "Pond", "Cool water to drink, fed by the stream from the hills.", Kind::Place},
      {"stream", "Stream", "It tumbles down from the northern hills to the pond.", Kind::Place},
      {"arch", "Rock arch", "A stone bridge the path to the hills runs under.", Kind::Place},
      {"hills", "Rocky hills", "Three terraces of rock, warm in the sun.", Kind::Place},
      {"cave", "Cave", "A dark mouth at the foot of the hills, glowing deep inside.", Kind::Place},
      {"jungle", "Deep jungle", "Palms and vines between the regions, thick and green.", Kind::Place},
      {"rim", "Rim hills", "The jungle's edge: the hills rise into a wall no one climbs.", Kind::Place},
      {"golden_carrot", "Golden carrot", "It shines in the grass: too pretty to eat, almost.", Kind::Find, "carrot",
       nullptr, "carrot"},
      {"egg", "Lost egg", "Rolled far from any nest, and still warm.", Kind::Find, "egg", nullptr, "egg"},
      {"mushroom", "Mushroom", "A red cap in the shade: look, but never nibble.", Kind::Find, "mushroom", nullptr,
       "mushroom"},
      {"rare_flower", "Rare flower", "It blooms in one spot of each region and nowhere else.", Kind::Find,
       "flowers", nullptr, "flower"},
      {"old_nest", "Old nest", "Woven of straw long ago and tucked where no fox looks.", Kind::Find, "nest",
       nullptr, "nest"},
  };
  return list;
}

std::string key(std::string_view entry) { return keys::JournalPrefix + std::string(entry); }

std::string picture(const Entry& e) { return std::string("journal/") + e.key; }

namespace {
const Entry* entryFor(std::string_view key) {
  for (const Entry& e : entries()) {
    if (key == e.key) return &e;
  }
  return nullptr;
}

// Counts the finds whose key ("found_<region>_<kind>") passes `match`; found ones only with a store.
template <class Match>
int countFinds(PrefStore* prefs, Match match) {
  int n = 0;
  for (const char* k : keys::FreeFinds) {
    std::string_view rest(k);
    rest.remove_prefix(std::string_view("found_").size());
    const auto cut = rest.find('_');
    if (!match(rest.substr(0, cut), rest.substr(cut + 1))) continue;
    n += !prefs || prefs->getInt(k) == 1 ? 1 : 0;
  }
  return n;
}
}  // namespace

int findsIn(std::string_view region) {
  return countFinds(nullptr, [&](std::string_view r, std::string_view) { return r == region; });
}
int foundIn(PrefStore& prefs, std::string_view region) {
  return countFinds(&prefs, [&](std::string_view r, std::string_view) { return r == region; });
}
int findsOfKind(std::string_view find) {
  return countFinds(nullptr, [&](std::string_view, std::string_view k) { return k == find; });
}
int foundOfKind(PrefStore& prefs, std::string_view find) {
  return countFinds(&prefs, [&](std::string_view, std::string_view k) { return k == find; });
}
int findsTotal() { return int(std::size(keys::FreeFinds)); }
int foundTotal(PrefStore& prefs) {
  return countFinds(&prefs, [](std::string_view, std::string_view) { return true; });
}

bool unlocked(PrefStore& prefs, std::string_view entry) {
  if (prefs.getInt(key(entry)) == 1) return true;
  const Entry* e = entryFor(entry);
  return e && e->kind == Kind::Find && e->find && foundOfKind(prefs, e->find) > 0;
}

bool unlock(PrefStore& prefs, std::string_view entry) {
  if (unlocked(prefs, entry)) return false;
  prefs.setInt(key(entry), 1);
  return true;
}

int unlockedCount(PrefStore& prefs) {
  int n = 0;
  for (const Entry& e : entries()) n += unlocked(prefs, e.key) ? 1 : 0;
  return n;
}

const Entry* creatureFor(std::string_view model, std::string_view tag) {
  for (const Entry& e : entries()) {
    if (e.kind != Kind::Creature || !e.model || model != e.model) continue;
    if (!e.tag || tag == e.tag) return &e;
  }
  return nullptr;
}

}  // namespace journal

bool JournalPlace::contains(float x, float z) const {
  const float dx = x - X, dz = z - Z;
  if (Radius > 0.0f) return dx * dx + dz * dz <= Radius * Radius;
  return std::abs(dx) <= HalfX && std::abs(dz) <= HalfZ;
}

void JournalWatch::reflect(Reflector<JournalWatch>& r) {
  r.field("Places", &JournalWatch::Places).field("Every", &JournalWatch::Every).op("look", &JournalWatch::look);
}

void JournalWatch::update() {
  wait_ -= world().deltaTime();
  if (wait_ > 0.0f) return;
  wait_ = Every;
  look();
}

namespace {
// The tag of the creature a model draws: its own object's, or the nearest tagged parent's.
std::string_view tagOf(const GameObject& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    const std::string& tag = t->gameObject().tag();
    if (!tag.empty() && tag != "Untagged") return tag;
  }
  return {};
}
}  // namespace

void JournalWatch::look() {
  const GameManager* gm = GameManager::Instance;
  if (!gm || !gm->controlGiven()) return;
  const Transform* me = gm->activeCharacter();
  if (!me || !me->gameObject().activeInHierarchy()) return;
  PrefStore& prefs = prefsOf(world());
  const Vec3 at = me->position();
  // The first place that holds the character wins: the small ones are listed before the ones round them.
  for (const JournalPlace& p : Places) {
    if (p.contains(at.x, at.z)) {
      journal::unlock(prefs, p.Key);
      break;
    }
  }
  bool creaturesLeft = false;
  for (const journal::Entry& e : journal::entries()) {
    if (e.kind == journal::Kind::Creature && !journal::unlocked(prefs, e.key)) creaturesLeft = true;
  }
  if (!creaturesLeft) return;
  constexpr float kSee2 = journal::kSeeMetres * journal::kSeeMetres;
  for (const Model* m : world().findObjectsOfType<Model>()) {
    const Vec3 d = m->transform().position() - at;
    if (d.x * d.x + d.y * d.y + d.z * d.z > kSee2) continue;
    if (const journal::Entry* e = journal::creatureFor(m->model, tagOf(m->gameObject()))) journal::unlock(prefs, e->key);
  }
}

}  // namespace bt
