/*
 * Declares the call that enters the creature components in a registry.
 */
#pragma once
#include "platform/core/TypeRegistry.h"
namespace bt {
void registerCreatureComponents(TypeRegistry& types);
}
