/*
 * Shows the stored family in cells indexed by member and lets each one be renamed. refresh() is
 * the one place that reads the store into the cells; Open(), onEnable() and the callback given to
 * the naming card all go through it. While that card is open it comes first: Close() does nothing
 * and Back() cancels the card instead.
 */
#include "frontend/FamilyPage.h"

#include "level/PrefKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace bt {

void FamilyPage::reflect(Reflector<FamilyPage>& r) {
  r.field("Cells", &FamilyPage::Cells)
      .field("Names", &FamilyPage::Names)
      .field("Stages", &FamilyPage::Stages)
      .field("Deeds", &FamilyPage::Deeds)
      .field("Portraits", &FamilyPage::Portraits)
      .field("Naming", &FamilyPage::Naming)
      .op("Open", &FamilyPage::Open)
      .op("Close", &FamilyPage::Close)
      .op("Rename", &FamilyPage::Rename);
}

std::string FamilyPage::portraitOf(family::Member m, family::Stage stage) {
  switch (m) {
    case family::Member::Player: return "portrait_player";
    case family::Member::Mate: return "portrait_mate";
    case family::Member::Kid0:
    case family::Member::Kid1:
      // Both kids share the same pictures, and a stage other than NearlyGrown or Young falls to
      // the born one.
      return stage == family::Stage::NearlyGrown ? "portrait_kid_grown"
             : stage == family::Stage::Young     ? "portrait_kid_young"
                                                 : "portrait_kid_born";
  }
  return "";
}

void FamilyPage::refresh() {
  PrefStore& prefs = prefsOf(world());
  // A list shorter than the family gives null here, so a scene may leave out cells, texts or
  // portraits.
  auto at = [](auto& list, std::size_t i) { return i < list.size() ? list[i].get() : nullptr; };
  for (family::Member m : family::kMembers) {
    const auto i = std::size_t(m);
    const bool here = family::exists(prefs, m);
    if (GameObject* cell = at(Cells, i)) cell->setActive(here);
    if (!here) continue;
    const bool kid = m == family::Member::Kid0 || m == family::Member::Kid1;
    // Only the kids have a stage that changes; the player and the mate are shown as Grown.
    const family::Stage stage = kid ? family::kidStage(prefs, family::kFreeLevel) : family::Stage::Grown;
    if (Text* t = at(Names, i)) t->text = family::name(prefs, m);
    if (Text* t = at(Stages, i)) t->text = family::stageLabel(stage);
    if (Text* t = at(Deeds, i)) t->text = family::deedsLine(prefs, m);
    if (Image* p = at(Portraits, i)) p->sprite = Sprite{portraitOf(m, stage)};
  }
}

void FamilyPage::Open() {
  refresh();
  gameObject().setActive(true);
}

void FamilyPage::Close() {
  if (NamingCard* card = Naming.get(); card && card->isOpen()) return;
  gameObject().setActive(false);
}

void FamilyPage::Back() {
  if (NamingCard* card = Naming.get(); card && card->isOpen()) {
    card->cancel();
    // One press only leaves the card; the page stays up until the next.
    return;
  }
  Close();
}

void FamilyPage::Rename(int member) {
  // The range is tested before the cast, since the number comes in as a plain integer from a scene
  // binding.
  if (member < 0 || member >= family::kMemberCount) return;
  const auto m = family::Member(member);
  if (!family::exists(prefsOf(world()), m)) return;
  NamingCard* card = Naming.get();
  if (!card) return;
  card->open({m}, [self = ref<FamilyPage>()] {
    if (FamilyPage* page = self.get()) page->refresh();
  });
}

}  // namespace bt
