#pragma once
// The menu's achievements panel: every award with what it asks and how far
// along it is ("12 / 25"), the earned ones with a gold cup.

#include "frontend/PagedCards.h"

namespace bt {

class AwardsPage : public PagedCards {
 public:
  Sprite EarnedIcon, LockedIcon;

  static void reflect(Reflector<AwardsPage>& r);

 protected:
  int count() const override;
  std::string summary() override;
  void fill(GameObject& card, int index) override;
};

}  // namespace bt
