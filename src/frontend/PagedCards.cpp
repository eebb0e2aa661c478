/*
 * Shows a list page by page on a fixed set of cards: Open or onEnable starts at page 0, the arrows
 * move page_, and show redraws through the subclass's count, fill and summary.
 */
#include "frontend/PagedCards.h"

#include <algorithm>

namespace bt {

// Rounds up: 30 entries on 8 cards give 37 / 8 = 4 pages. An empty list still has one page, and a
// panel without cards does not divide by zero.
int PagedCards::pages() const {
  const int per = std::max(1, int(Cards.size()));
  return std::max(1, (count() + per - 1) / per);
}

bool PagedCards::shown() const {
  const GameObject* p = Panel.get();
  return p && p->activeInHierarchy();
}

void PagedCards::onEnable() {
  page_ = 0;
  show();
}

void PagedCards::Open() {
  page_ = 0;
  if (GameObject* p = Panel.get()) p->setActive(true);
  show();
}

void PagedCards::Close() {
  if (GameObject* p = Panel.get()) p->setActive(false);
}

void PagedCards::NextPage() {
  page_ = std::min(page_ + 1, pages() - 1);
  show();
}

void PagedCards::PrevPage() {
  page_ = std::max(page_ - 1, 0);
  show();
}

GameObject* PagedCards::part(GameObject& card, std::string_view ending) {
  for (Transform* t : card.transform().children()) {
    const std::string& name = t->gameObject().name();
    // The size test comes first, as the subtraction would wrap for a shorter name.
    if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
      return &t->gameObject();
    }
  }
  return nullptr;
}

void PagedCards::setText(GameObject& card, std::string_view ending, const std::string& text) {
  if (GameObject* o = part(card, ending)) {
    if (Text* t = o->getComponent<Text>()) t->text = text;
  }
}

void PagedCards::show() {
  const int n = count();
  const int per = int(Cards.size());
  for (int i = 0; i < per; ++i) {
    GameObject* card = Cards[std::size_t(i)].get();
    if (!card) continue;
    const int index = page_ * per + i;
    // With 8 cards and 30 entries, the last page hides the cards for indexes 30 and 31.
    card->setActive(index < n);
    if (index < n) fill(*card, index);
  }
  if (Text* t = PageText.get()) t->text = std::to_string(page_ + 1) + " / " + std::to_string(pages());
  if (Text* t = SummaryText.get()) t->text = summary();
  if (Button* b = PrevButton.get()) b->interactable = page_ > 0;
  if (Button* b = NextButton.get()) b->interactable = page_ + 1 < pages();
}

}  // namespace bt
