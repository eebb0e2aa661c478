#pragma once
// Who a character of the rabbit's side is in the family: it carries the name
// the player gave it over its health bar and in the failure line ("Pip was
// killed"), and tells the trace its name, stage and health.
//
// The scene gives each kid the model, size and speed of its stage in that
// level (the story decides how grown the kids are there); this component only
// reads the stage back. On the player in the kid's levels (11 to 13) it
// stands for the first kid, whom the player steers there.

#include <string>

#include "level/Family.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Graphics.h"

namespace bt {

class FamilyMember : public Component {
 public:
  int Member = 0;    // family::Member: 0 the player, 1 the mate, 2 and 3 the kids
  Ref<Text> NameTag; // optional: the line over the health bar

  // Decided at start: whom this character stands for, its name and stage.
  [[nodiscard]] family::Member member() const { return member_; }
  [[nodiscard]] const std::string& shownName() const { return name_; }
  [[nodiscard]] family::Stage stage() const { return stage_; }

  // The member a character set up as `scene` stands for in level `levelId`.
  [[nodiscard]] static family::Member memberInLevel(family::Member scene, int levelId);

  static void reflect(Reflector<FamilyMember>& r);

 protected:
  void start() override;

 private:
  family::Member member_ = family::Member::Player;
  std::string name_;
  family::Stage stage_ = family::Stage::Grown;
};

}  // namespace bt
