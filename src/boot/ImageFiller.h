#pragma once
// A decorative fill animation for a UI image.

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

// Fills the UI image on its own object from empty to full in 3 seconds.
class ImageFiller : public Component {
 public:
  static void reflect(Reflector<ImageFiller>&) {}

 protected:
  void start() override;
  void update() override;
};

}  // namespace bt
