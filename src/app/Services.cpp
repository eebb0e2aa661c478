#include "app/Services.h"

#include "level/PrefKeys.h"
#include "platform/scene/WorldKit.h"
#include "platform/services/LocalServices.h"
#include "platform/system/LinkOpener.h"
#include "platform/world/WorldServices.h"

#ifdef __EMSCRIPTEN__
#include "device/web/WebLinkOpener.h"
#endif

namespace bt {

void installServices(ServiceContext& ctx) {
  // Controls (keyboard, mouse, gamepad, touch, on-screen) and shared materials.
  auto kit = std::make_shared<WorldKit>(ctx.world);
  ctx.keepAlive.push_back(kit);
  // Store pages open in the desktop's browser; headless runs only note them.
  std::shared_ptr<LinkOpener> links;
  if (ctx.options.headless) {
    links = std::make_shared<RecordingLinkOpener>();
  } else {
#ifdef __EMSCRIPTEN__
    links = std::make_shared<WebLinkOpener>();
#else
    links = std::make_shared<DesktopLinkOpener>();
#endif
  }
  ctx.world.setService<LinkOpener>(links.get());
  ctx.keepAlive.push_back(links);
  // Ads, consent, video ads, analytics and the network: all local, nothing leaves the machine.
  LocalServicesSetup setup;
  setup.settings = loadLocalServiceSettings(ctx.dataDir);
  setup.dataDir = ctx.dataDir;
  setup.offline = ctx.options.offline;
  setup.headless = ctx.options.headless;
  // The ad caps keep their few keys in the game's store, and learn of the
  // player's first win from the highest open level, which the first win raises.
  setup.prefs = ctx.world.service<PrefStore>();
  setup.winKey = keys::SavedLevel;
  auto services = std::make_shared<LocalServices>(std::move(setup));
  services->install(ctx.world);
  ctx.keepAlive.push_back(services);
  // Physics, navigation (bakes cached in the data dir) and animation.
  WorldServicesSettings world;
  world.assetDir = ctx.assetDir;
  world.cacheDir = ctx.dataDir / "cache";
  world.loadImages = !ctx.options.headless;
  ctx.keepAlive.push_back(installWorldServices(ctx.world, world));
}

}  // namespace bt
