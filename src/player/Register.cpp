/*
 * Fills the caller's registry with the player components, pairing each class with a string name,
 * the kind of name scene text gives as a component's "type".
 */
#include "player/Register.h"

#include "player/AttackBehaviour.h"
#include "player/FallRecovery.h"
#include "player/FamilyMember.h"
#include "player/PlayerActive.h"
#include "player/PlayerAnimationC.h"
#include "player/PlayerController.h"
#include "player/PlayerHealthBehaviour.h"
#include "player/PlayerInputControllerC.h"
#include "player/PlayerMove.h"
#include "player/PlayerSounds.h"

namespace bt {
void registerPlayerComponents(TypeRegistry& types) {
  // Scene text finds a component by its string, so a class can be renamed freely only while its
  // string stays.
  types.add<PlayerMove>("PlayerMove");
  types.add<PlayerInputControllerC>("PlayerInputControllerC");
  types.add<PlayerAnimationC>("PlayerAnimationC");
  types.add<PlayerController>("PlayerController");
  types.add<AttackBehaviour>("AttackBehaviour");
  types.add<PlayerSounds>("PlayerSounds");
  types.add<PlayerHealthBehaviour>("PlayerHealthBehaviour");
  types.add<PlayerActive>("PlayerActive");
  types.add<FallRecovery>("FallRecovery");
  types.add<FamilyMember>("FamilyMember");
}
}  // namespace bt
