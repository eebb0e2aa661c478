#pragma once
// The menu's journal: a card for each creature and place, its picture, name
// and one line once it was met or entered, a "?" card until then. A region
// free roam hides things in counts its finds, and a kind of find how many of
// it were found.

#include "frontend/PagedCards.h"

namespace bt {

class JournalPage : public PagedCards {
 public:
  static void reflect(Reflector<JournalPage>& r);

 protected:
  int count() const override;
  std::string summary() override;
  void fill(GameObject& card, int index) override;
};

}  // namespace bt
