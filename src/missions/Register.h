/*
 * Declares the call that enters the mission components in a TypeRegistry.
 */
#pragma once
#include "platform/core/TypeRegistry.h"
namespace bt {
void registerMissionComponents(TypeRegistry& types);
}
