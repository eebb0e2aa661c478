#include "frontend/JournalPage.h"

#include "level/Journal.h"
#include "level/PrefKeys.h"

namespace bt {

void JournalPage::reflect(Reflector<JournalPage>& r) { reflectPaging(r); }

int JournalPage::count() const { return int(journal::entries().size()); }

std::string JournalPage::summary() {
  return std::to_string(journal::unlockedCount(prefsOf(world()))) + " of " + std::to_string(count()) + " found";
}

void JournalPage::fill(GameObject& card, int index) {
  const journal::Entry& e = journal::entries()[std::size_t(index)];
  const bool known = journal::unlocked(prefsOf(world()), e.key);
  setText(card, "Title", known ? e.title : "???");
  setText(card, "Line", known ? e.line : (e.kind == journal::Kind::Creature ? "Not met yet" : "Not found yet"));
  if (GameObject* icon = part(card, "Icon")) {
    icon->setActive(known);
    if (Image* img = icon->getComponent<Image>()) img->sprite = Sprite{journal::picture(e)};
  }
  if (GameObject* unknown = part(card, "Unknown")) unknown->setActive(!known);
}

}  // namespace bt
