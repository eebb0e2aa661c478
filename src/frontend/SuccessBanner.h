#pragma once
// A promotional banner on the success screen: the next picture at each
// showing, and the pictured app's store page when tapped.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Graphics.h"

namespace bt {

class SuccessBanner : public Component {
 public:
  Ref<Image> BannerImage;
  std::vector<Sprite> BannerSprites;
  std::vector<std::string> Bannerurl;
  static int BannerNo;  // for the run of the application, never stored

  void BannerLink();

  static void reflect(Reflector<SuccessBanner>& r);

 protected:
  void start() override;
};

}  // namespace bt
