#include "level/Awards.h"

#include <algorithm>
#include <iterator>

#include "level/CLProgress.h"
#include "level/ControlHints.h"
#include "level/GameManager.h"
#include "level/Journal.h"
#include "level/Objectives.h"
#include "level/PrefKeys.h"
#include "level/ScreenBox.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"

namespace bt {

namespace awards {

namespace {
std::string killKey(std::string_view model) { return keys::KillPrefix + std::string(model); }

std::function<int(PrefStore&)> stored(std::string k) {
  return [k = std::move(k)](PrefStore& p) { return p.getInt(k); };
}

// Levels whose stars include this one.
std::function<int(PrefStore&)> levelsWith(int bit) {
  return [bit](PrefStore& p) {
    int n = 0;
    for (int i = 0; i < stars::kStoryLevels; ++i) n += (stars::stored(p, i) & bit) ? 1 : 0;
    return n;
  };
}

constexpr int kSkins = int(std::size(keys::SkinKeys));
constexpr const char* kSkinNames[] = {"Sandy", "Snow", "Dusk", "Ember", "Moss"};
static_assert(std::size(kSkinNames) == std::size(keys::SkinKeys));

std::vector<Award> build() {
  std::vector<Award> list = {
      {"first_bite", "First bite", "Land a bite on an enemy", 1, stored(keys::BitesLanded)},
      {"bites_100", "Sharp teeth", "Land 100 bites", 100, stored(keys::BitesLanded)},
      {"scorpion_1", "Sting-free", "Bite a scorpion until it gives up", 1, stored(killKey("scorpion"))},
      {"scorpions_25", "Scorpion hunter", "Beat 25 scorpions", 25, stored(killKey("scorpion"))},
      {"scorpions_100", "Scorpion bane", "Beat 100 scorpions", 100, stored(killKey("scorpion"))},
      {"chickens_10", "Chicken chaser", "Catch 10 chickens", 10, stored(killKey("chicken"))},
      {"level_1", "First steps", "Win the first level", 1, stored(keys::SavedLevel)},
      {"mate", "Together", "Win level 4 and find a mate", 4, stored(keys::SavedLevel)},
      {"family", "A full family", "Win level 7: the kids are born", 7, stored(keys::SavedLevel)},
      {"levels_10", "Old hand", "Win 10 levels", 10, stored(keys::SavedLevel)},
      {"levels_all", "The whole story", "Win all 15 levels", 15, stored(keys::SavedLevel)},
      {"free_roam", "Free to roam", "Open free roam", 1, stored(keys::ModeLock)},
      {"star_1", "A first star", "Earn a star", 1, stars::total},
      {"stars_20", "Star gatherer", "Earn 20 stars", 20, stars::total},
      {"stars_all", "Every star", "Earn all 45 stars", stars::kPerLevel * stars::kStoryLevels, stars::total},
      {"full_1", "Three of three", "Every star in one level", 1, stars::fullLevels},
      {"full_5", "Five perfect levels", "Every star in five levels", 5, stars::fullLevels},
      {"unhurt_10", "Careful keeper", "No one below half health, in 10 levels", 10, levelsWith(stars::Healthy)},
      {"par_10", "Quick paws", "Win 10 levels within par", 10, levelsWith(stars::Par)},
  };
  // The first rabbit is given on the first visit to the shop; only the ones bought earn anything.
  for (int i = 1; i < kSkins; ++i) {
    list.push_back({std::string("skin_") + keys::SkinKeys[i], std::string(kSkinNames[i]) + " rabbit",
                    std::string("Buy the ") + kSkinNames[i] + " rabbit in the shop", 1, stored(keys::SkinKeys[i])});
  }
  list.push_back({"skins_all", "Every rabbit", "Buy every rabbit in the shop", kSkins - 1, [](PrefStore& p) {
                    int n = 0;
                    for (int i = 1; i < kSkins; ++i) n += p.getInt(keys::SkinKeys[i]) == 1 ? 1 : 0;
                    return n;
                  }});
  list.push_back({"streak_7", "Seven days", "Collect the daily reward seven days running", 7,
                  stored(keys::CollectedDay)});
  const char* denNames[] = {"Meadow den", "Forest den", "Hill den"};
  for (int i = 0; i < 3; ++i) {
    list.push_back({std::string("den_") + kDens[i], std::string(denNames[i]) + " cleared",
                    std::string("Clear the ") + denNames[i] + " in free roam", 1,
                    stored(keys::DenPrefix + std::string(kDens[i]))});
  }
  list.push_back({"journal_10", "Naturalist", "Fill 10 journal entries", 10, journal::unlockedCount});
  list.push_back({"journal_all", "Know the jungle", "Fill every journal entry", int(journal::entries().size()),
                  journal::unlockedCount});
  return list;
}
}  // namespace

const std::vector<Award>& all() {
  static const std::vector<Award> list = build();
  return list;
}

const std::vector<Award>& retired() {
  // The given rabbit's award, as the shop's first visit used to earn it.
  static const std::vector<Award> list = {{std::string("skin_") + keys::SkinKeys[0],
                                           std::string(kSkinNames[0]) + " rabbit",
                                           std::string("Own the ") + kSkinNames[0] + " rabbit", 1,
                                           [](PrefStore&) { return 0; }}};
  return list;
}

std::vector<const Award*> listed(PrefStore& prefs) {
  std::vector<const Award*> out;
  for (const Award& a : all()) out.push_back(&a);
  for (const Award& a : retired()) {
    if (earned(prefs, a)) out.push_back(&a);
  }
  return out;
}

std::string key(std::string_view award) { return keys::AwardPrefix + std::string(award); }

bool earned(PrefStore& prefs, const Award& a) { return prefs.getInt(key(a.key)) == 1; }

std::string progressText(PrefStore& prefs, const Award& a) {
  const int have = earned(prefs, a) ? a.goal : std::clamp(a.progress(prefs), 0, a.goal);
  return std::to_string(have) + " / " + std::to_string(a.goal);
}

int earnedCount(PrefStore& prefs) {
  int n = 0;
  for (const Award* a : listed(prefs)) n += earned(prefs, *a) ? 1 : 0;
  return n;
}

std::vector<const Award*> settle(PrefStore& prefs) {
  std::vector<const Award*> fresh;
  std::vector<PrefWrite> writes;
  std::vector<std::string> keysHeld;  // the writes' keys live here until the commit
  for (const Award& a : all()) {
    if (earned(prefs, a) || a.progress(prefs) < a.goal) continue;
    fresh.push_back(&a);
    keysHeld.push_back(key(a.key));
  }
  for (const std::string& k : keysHeld) writes.push_back({k, 1});
  if (!writes.empty()) prefs.setInts(writes);
  return fresh;
}

void noteBite(PrefStore& prefs) {
  prefs.holdInt(keys::BitesLanded, addSaturated(prefs.getInt(keys::BitesLanded), 1));
}

void noteKill(PrefStore& prefs, std::string_view model) {
  if (model.empty()) return;
  const std::string k = killKey(model);
  prefs.setInt(k, addSaturated(prefs.getInt(k), 1));
}

void noteDen(PrefStore& prefs, std::string_view den) {
  const std::string k = keys::DenPrefix + std::string(den);
  if (prefs.getInt(k) != 1) prefs.setInt(k, 1);
}

}  // namespace awards

void AwardToast::reflect(Reflector<AwardToast>& r) {
  r.field("Root", &AwardToast::Root)
      .field("Title", &AwardToast::Title)
      .field("Seconds", &AwardToast::Seconds)
      .field("Every", &AwardToast::Every)
      .field("Clearance", &AwardToast::Clearance)
      .field("BottomGap", &AwardToast::BottomGap)
      .op("check", &AwardToast::check);
}

void AwardToast::start() {
  if (GameObject* root = Root.get()) root->setActive(false);
}

bool AwardToast::held() const {
  const GameManager* gm = GameManager::Instance;
  return gm && gm->panelUp();
}

void AwardToast::update() {
  // Over a level's panel (the task, the success card, a pause) the toast waits,
  // and so do the awards it has not told yet: the next moment of play tells them.
  if (held()) {
    if (GameObject* root = Root.get(); root && root->activeSelf()) root->setActive(false);
    return;
  }
  if (GameObject* root = Root.get(); root && !showing_.empty() && !root->activeSelf()) root->setActive(true);
  const float dt = world().time().unscaledDeltaTime;
  if (left_ > 0.0f) {
    left_ -= dt;
    if (left_ <= 0.0f) next();
  }
  wait_ -= dt;
  if (wait_ > 0.0f) return;
  wait_ = Every;
  check();
}

void AwardToast::check() {
  const auto fresh = awards::settle(prefsOf(world()));
  // Many at once (a store from before the achievements, a big win): one line for them all, not a long queue.
  if (fresh.size() >= 3) {
    queue_.push_back(std::to_string(fresh.size()) + " achievements earned");
  } else {
    for (const awards::Award* a : fresh) queue_.push_back("Achievement: " + a->title);
  }
  if (showing_.empty()) next();
}

void AwardToast::next() {
  showing_.clear();
  left_ = 0.0f;
  last_ = Rect{};  // each toast starts from the strip's own place
  if (!queue_.empty()) {
    showing_ = queue_.front();
    queue_.pop_front();
    left_ = Seconds;
  }
  if (Text* t = Title.get()) t->text = showing_;
  if (GameObject* root = Root.get()) root->setActive(!showing_.empty());
}

Rect clearPlace(const std::vector<Rect>& places, const std::vector<Vec2>& goals, const std::vector<Vec2>& rabbit,
                const std::vector<Rect>& taken, float clearance) {
  auto over = [&](const Rect& r, const std::vector<Vec2>& points) {
    const Rect grown{r.x - clearance, r.y - clearance, r.w + 2.0f * clearance, r.h + 2.0f * clearance};
    return std::any_of(points.begin(), points.end(), [&](Vec2 p) { return grown.contains(p); });
  };
  auto free = [&](const Rect& r) {
    return std::none_of(taken.begin(), taken.end(), [&](const Rect& t) {
      return r.x < t.x + t.w && t.x < r.x + r.w && r.y < t.y + t.h && t.y < r.y + r.h;
    });
  };
  for (const Rect& r : places) {
    if (free(r) && !over(r, goals) && !over(r, rabbit)) return r;
  }
  // Near the camera the rabbit fills the bottom of the view: the goal is the one that must show.
  for (const Rect& r : places) {
    if (free(r) && !over(r, goals)) return r;
  }
  return places.empty() ? Rect{} : places.front();
}

void AwardToast::keptClear(float canvasScale, const Rect& area, std::vector<Vec2>& goals,
                           std::vector<Vec2>& rabbit) const {
  const CanvasProjection project(world(), canvasScale);
  if (!project.valid()) return;
  // Only what is on the screen: a point past its edge is covered by nothing.
  auto add = [&](std::vector<Vec2>& to, const Vec3& p) {
    const auto at = project(p);
    if (at && area.contains(*at)) to.push_back(*at);
  };
  // A goal's sparkle rises from its foot; the rabbit from its feet to its ears.
  for (GameObject* goal : world().objectsWithTag("Checkpoint")) {
    if (!goal->activeInHierarchy()) continue;
    const Vec3 at = goal->transform().position();
    for (float up : {0.0f, 1.0f, 2.0f}) add(goals, at + Vec3(0.0f, up, 0.0f));
  }
  if (const GameManager* gm = GameManager::Instance) {
    if (const Transform* me = gm->activeCharacter()) {
      for (float up : {0.0f, 0.6f, 1.2f}) add(rabbit, me->position() + Vec3(0.0f, up, 0.0f));
    }
  }
}

void AwardToast::lateUpdate() {
  if (!showing_.empty()) place();
}

void AwardToast::place() {
  GameObject* root = Root.get();
  if (!root || !root->activeInHierarchy()) return;
  auto* rt = root->getComponent<RectTransform>();
  const Canvas* canvas = rt ? box_.restore(*rt) : nullptr;
  if (!canvas) return;
  // Nothing to keep clear of outside a level: the menus have no goals.
  if (!GameManager::Instance) return;
  const Rect area = canvas->area();
  std::vector<Vec2> goals, rabbit;
  keptClear(canvas->scaleFactor(), area, goals, rabbit);
  if (goals.empty() && rabbit.empty()) return;
  const Rect top = rt->rect();
  const float x = area.x + (area.w - top.w) * 0.5f;
  std::vector<Rect> places = {top, {x, area.y + area.h - BottomGap - top.h, top.w, top.h}};
  // The hint box, wherever it went this frame, is not covered either; over it is the next place to try.
  std::vector<Rect> taken;
  if (const auto* hints = world().findObjectOfType<ControlHints>()) {
    const Text* hint = hints->hint.get();
    if (hint && !hint->text.empty() && hint->gameObject().activeInHierarchy()) {
      if (const auto* hr = hint->gameObject().getComponent<RectTransform>()) {
        const Rect h = hr->rect();
        taken.push_back(h);
        places.push_back({x, h.y - 12.0f - top.h, top.w, top.h});
      }
    }
  }
  // Where it went last comes first while it is still clear, so a goal at the edge of the clearance does not
  // send it up and down the screen frame after frame.
  if (std::find(places.begin(), places.end(), last_) != places.end()) places.insert(places.begin(), last_);
  const Rect r = clearPlace(places, goals, rabbit, taken, Clearance);
  last_ = r;
  if (r != top) ScreenBox::moveTo(*rt, r, area);
}

}  // namespace bt
