/*
 * Fills journal cards from the fixed entry list and the saved store, hiding the title and line of
 * an entry until it is unlocked. count() and fill() index the same list, so card numbers and
 * entries agree.
 */
#include "frontend/JournalPage.h"

#include "level/Journal.h"
#include "level/PrefKeys.h"

namespace bt {

void JournalPage::reflect(Reflector<JournalPage>& r) { reflectPaging(r); }

int JournalPage::count() const { return int(journal::entries().size()); }

std::string JournalPage::summary() {
  PrefStore& prefs = prefsOf(world());
  return std::to_string(journal::unlockedCount(prefs)) + " of " + std::to_string(count()) + " entries, " +
         std::to_string(journal::foundTotal(prefs)) + " of " + std::to_string(journal::findsTotal()) + " finds";
}

namespace {
// A region's finds, or how many of a kind were found; "" where there is nothing to count.
std::string findsLine(PrefStore& prefs, const journal::Entry& e) {
  // A Find entry with no find set falls through to the Place test and gives "".
  if (e.kind == journal::Kind::Find && e.find) {
    return "Found: " + std::to_string(journal::foundOfKind(prefs, e.find)) + " / " +
           std::to_string(journal::findsOfKind(e.find));
  }
  if (e.kind != journal::Kind::Place) return "";
  const int there = journal::findsIn(e.key);
  // A place that hides nothing gets no line rather than "Finds: 0 / 0".
  if (there == 0) return "";
  return "Finds: " + std::to_string(journal::foundIn(prefs, e.key)) + " / " + std::to_string(there);
}
}  // namespace

void JournalPage::fill(GameObject& card, int index) {
  const journal::Entry& e = journal::entries()[std::size_t(index)];
  PrefStore& prefs = prefsOf(world());
  const bool known = journal::unlocked(prefs, e.key);
  setText(card, "Title", known ? e.title : "???");
  setText(card, "Line", known ? e.line : (e.kind == journal::Kind::Creature ? "Not met yet" : "Not found yet"));
  // Left empty while locked, so the card does not give away that the place has finds.
  setText(card, "Progress", known ? findsLine(prefs, e) : "");
  if (GameObject* icon = part(card, "Icon")) {
    // Icon and Unknown are set to opposite states on each fill, so a card that held another entry
    // before keeps nothing of it.
    icon->setActive(known);
    if (Image* img = icon->getComponent<Image>()) img->sprite = Sprite{journal::picture(e)};
  }
  if (GameObject* unknown = part(card, "Unknown")) unknown->setActive(!known);
}

}  // namespace bt
