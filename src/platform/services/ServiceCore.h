#pragma once
// State the local services share: their settings, the network, the answer
// queue, the screen layer and the ad networks' frequency caps. Owned by LocalServices.

#include "platform/services/AdPacing.h"
#include "platform/services/EventQueue.h"
#include "platform/services/LocalServiceSettings.h"
#include "platform/services/Network.h"
#include "platform/services/ServiceScreen.h"

namespace bt {

struct ServiceCore {
  LocalServiceSettings settings;
  NetworkService network;
  EventQueue events;
  ServiceScreen screen;
  AdPacing pacing;
};

}  // namespace bt
