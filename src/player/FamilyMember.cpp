#include "player/FamilyMember.h"

#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "player/PlayerHealthBehaviour.h"

namespace bt {

void FamilyMember::reflect(Reflector<FamilyMember>& r) {
  r.field("Member", &FamilyMember::Member).field("NameTag", &FamilyMember::NameTag);
}

family::Member FamilyMember::memberInLevel(family::Member scene, int levelId) {
  if (scene == family::Member::Player && levelId >= 11 && levelId <= 13) return family::Member::Kid0;
  return scene;
}

void FamilyMember::start() {
  PrefStore& prefs = prefsOf(world());
  const GameManager* gm = GameManager::Instance;
  const int level = gm ? gm->ID : prefs.getInt(keys::Level);
  const int asSet = Member >= 0 && Member < family::kMemberCount ? Member : 0;
  // Only the character the player steers stands for the kid; the father waiting at home stays the father.
  member_ = gameObject().compareTag("Player") ? memberInLevel(family::Member(asSet), level) : family::Member(asSet);
  name_ = family::name(prefs, member_);
  const bool kid = member_ == family::Member::Kid0 || member_ == family::Member::Kid1;
  stage_ = kid ? family::kidStage(prefs, level) : family::Stage::Grown;
  if (Text* tag = NameTag.get()) tag->text = name_;
  // The player's own death keeps its line unless it is the kid who is steered.
  auto* health = gameObject().getComponent<PlayerHealthBehaviour>();
  if (health && (member_ != family::Member::Player)) health->DeathMessage = name_ + " was killed";
}

}  // namespace bt
