/*
 * Declares the function that enters the frontend's components in a TypeRegistry.
 */
#pragma once
#include "platform/core/TypeRegistry.h"
namespace bt {
void registerFrontendComponents(TypeRegistry& types);
}
