/*
 * Shows one promotional picture per start and opens the matching store page on a tap. A static
 * counter carries the position from one showing to the next, and start() leaves it one past the
 * picture on screen, which is what BannerLink() relies on to find the id.
 */
#include "frontend/SuccessBanner.h"

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/system/LinkOpener.h"

namespace bt {

int SuccessBanner::BannerNo = 0;

void SuccessBanner::reflect(Reflector<SuccessBanner>& r) {
  r.field("BannerImage", &SuccessBanner::BannerImage)
      .field("BannerSprites", &SuccessBanner::BannerSprites)
      .field("Bannerurl", &SuccessBanner::Bannerurl)
      .op("BannerLink", &SuccessBanner::BannerLink);
}

void SuccessBanner::start() {
  const int n = static_cast<int>(BannerSprites.size());
  // With three pictures the counter runs 0, 1, 2, then 3 wraps to 0 here.
  if (BannerNo >= n) BannerNo = 0;
  if (n == 0) return;  // no picture: nothing to show (the scene must give one)
  if (Image* img = BannerImage.get()) img->sprite = BannerSprites[std::size_t(BannerNo)];
  ++BannerNo;
}

void SuccessBanner::BannerLink() {
  // After picture 0 the counter is 1, so entry 0 is opened; an empty picture list gives -1 and
  // ends in the warning.
  const int shown = BannerNo - 1;
  if (shown < 0 || std::size_t(shown) >= Bannerurl.size()) {
    log::warning("promo banner: no store id for the shown picture");
    return;
  }
  if (auto* opener = world().service<LinkOpener>()) {
    opener->open("market://details?id=" + Bannerurl[std::size_t(shown)] + "&referrer=utm_source=Burrowtide");
  }
}

}  // namespace bt
