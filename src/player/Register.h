#pragma once
#include "platform/core/TypeRegistry.h"
namespace bt {
// PlayerMove, PlayerInputControllerC, PlayerAnimationC, PlayerController,
// AttackBehaviour, PlayerSounds, PlayerHealthBehaviour, PlayerActive.
void registerPlayerComponents(TypeRegistry& types);
}  // namespace bt
