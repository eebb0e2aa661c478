#pragma once
// The family page of the main menu: each member the family has by now (the
// player, the mate once it has joined, the kids once they are born) with its
// name, stage, portrait and what it has done alongside the player. Tapping a
// name opens the naming card for that member.
//
// Sits on the page's root object, which Open and Close switch. The cells,
// texts and portraits are indexed by family::Member.

#include <string>
#include <vector>

#include "level/Family.h"
#include "level/NamingCard.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Graphics.h"

namespace bt {

class FamilyPage : public Component {
 public:
  std::vector<Ref<GameObject>> Cells;
  std::vector<Ref<Text>> Names;
  std::vector<Ref<Text>> Stages;
  std::vector<Ref<Text>> Deeds;
  std::vector<Ref<Image>> Portraits;
  Ref<NamingCard> Naming;

  void Open();
  void Close();
  // The back key: out of the naming card (keeping the old name), else off the page.
  void Back();
  // Opens the naming card for one member (by family::Member).
  void Rename(int member);
  // Fills every cell from the store.
  void refresh();
  // However the page comes up, it shows the family as stored now.
  void onEnable() override { refresh(); }

  // The portrait's sprite for a member at a stage.
  [[nodiscard]] static std::string portraitOf(family::Member m, family::Stage stage);

  static void reflect(Reflector<FamilyPage>& r);
};

}  // namespace bt
