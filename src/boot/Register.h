/*
 * Declares the one call that adds the boot components to a registry.
 */
#pragma once
#include "platform/core/TypeRegistry.h"
namespace bt {
void registerBootComponents(TypeRegistry& types);
}
