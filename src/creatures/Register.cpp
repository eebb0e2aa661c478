/*
 * Enters the creature components in a type registry, each under a string equal to its class name.
 * A component added to this group needs its header included here and its own line in the function,
 * or this call leaves it out.
 */
#include "creatures/Register.h"

#include "creatures/DeathBodies.h"
#include "creatures/EnemyAnimations.h"
#include "creatures/EnemyAttack.h"
#include "creatures/EnemyMove.h"
#include "creatures/HealthBehaviour.h"
#include "creatures/OutOfWorld.h"
#include "creatures/PlayerFind.h"
#include "creatures/PlayerFollow.h"

namespace bt {
void registerCreatureComponents(TypeRegistry& types) {
  types.add<EnemyAnimations>("EnemyAnimations");
  types.add<PlayerFind>("PlayerFind");
  types.add<EnemyMove>("EnemyMove");
  types.add<EnemyAttack>("EnemyAttack");
  types.add<HealthBehaviour>("HealthBehaviour");
  types.add<DeathAnimSpeed>("DeathAnimSpeed");
  types.add<DestroyItSelf>("DestroyItSelf");
  types.add<KeepClearOfPlayer>("KeepClearOfPlayer");
  types.add<PlayerFollow>("PlayerFollow");
  types.add<OutOfWorld>("OutOfWorld");
}
}  // namespace bt
