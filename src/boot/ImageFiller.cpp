/*
 * Empties its object's image at start, then adds deltaTime / 3 per frame: a frame of 0.03 s adds
 * 0.01.
 */
#include "boot/ImageFiller.h"

#include "platform/core/World.h"
#include "platform/ui/Graphics.h"

namespace bt {

void ImageFiller::start() {
  if (Image* img = gameObject().getComponent<Image>()) img->setFillAmount(0.0f);
}

void ImageFiller::update() {
  if (Image* img = gameObject().getComponent<Image>()) img->setFillAmount(img->fillAmount() + world().deltaTime() / 3.0f);
}

}  // namespace bt
