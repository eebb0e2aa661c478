/*
 * Declares the call that adds the ad components to a registry.
 */
#pragma once
#include "platform/core/TypeRegistry.h"
namespace bt {
void registerAdsComponents(TypeRegistry& types);
}
