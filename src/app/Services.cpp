#include "app/Services.h"

#include "platform/services/LocalServices.h"

namespace bt {

void installServices(ServiceContext& ctx) {
  // Ads, consent, video ads, analytics and the network: all local, nothing leaves the machine.
  LocalServicesSetup setup;
  setup.settings = loadLocalServiceSettings(ctx.dataDir);
  setup.dataDir = ctx.dataDir;
  setup.offline = ctx.options.offline;
  setup.headless = ctx.options.headless;
  auto services = std::make_shared<LocalServices>(std::move(setup));
  services->install(ctx.world);
  ctx.keepAlive.push_back(services);
}

}  // namespace bt
