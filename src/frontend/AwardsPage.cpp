/*
 * Fills paged cards from the award list and the saved store: count() gives the number of cards and
 * fill() writes one, both from awards::listed on the same store.
 */
#include "frontend/AwardsPage.h"

#include "level/Awards.h"
#include "level/PrefKeys.h"

namespace bt {

void AwardsPage::reflect(Reflector<AwardsPage>& r) {
  reflectPaging(r);
  r.field("EarnedIcon", &AwardsPage::EarnedIcon).field("LockedIcon", &AwardsPage::LockedIcon);
}

int AwardsPage::count() const { return int(awards::listed(prefsOf(world())).size()); }

std::string AwardsPage::summary() {
  return std::to_string(awards::earnedCount(prefsOf(world()))) + " of " + std::to_string(count()) + " earned";
}

void AwardsPage::fill(GameObject& card, int index) {
  PrefStore& prefs = prefsOf(world());
  // The index is not checked here, so it must be below count(). The reference is to the award the
  // entry points at, not to the temporary list.
  const awards::Award& a = *awards::listed(prefs)[std::size_t(index)];
  const bool earned = awards::earned(prefs, a);
  setText(card, "Title", a.title);
  setText(card, "Line", a.line);
  setText(card, "Progress", awards::progressText(prefs, a));
  if (GameObject* icon = part(card, "Icon")) {
    if (Image* img = icon->getComponent<Image>()) img->sprite = earned ? EarnedIcon : LockedIcon;
  }
}

}  // namespace bt
