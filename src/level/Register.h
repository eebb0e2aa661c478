/*
 * Declares the call that adds the level components to a registry.
 */
#pragma once
#include "platform/core/TypeRegistry.h"
namespace bt {
void registerLevelComponents(TypeRegistry& types);
}
