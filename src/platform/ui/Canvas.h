#pragma once
// A root of UI: scales a reference resolution to the screen, as the phone
// layout was made for 1280 x 720 and must read well at any window size.

#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace bt {

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280.0f, 720.0f};
  float matchWidthOrHeight = 0.5f;  // 0 width, 1 height, as a blend in log space
  int sortingOrder = 0;             // higher draws on top and is hit first
  bool worldSpace = false;          // drawn in the 3D scene at its transform (indicators)
  Vec2 worldSize{1.0f, 0.25f};      // metres, for world-space canvases

  // Pixels per canvas unit on the current screen.
  float scaleFactor() const;
  // The canvas area in canvas units (origin top-left).
  Rect area() const;

  static void reflect(Reflector<Canvas>& r);
};

// Screen size in pixels, set by the device layer (1280 x 720 headless).
struct ScreenInfo {
  Vec2 size{1280.0f, 720.0f};
  // Output pixels per point (a CSS pixel on the web, a screen coordinate on the
  // desktop): 3 on a 3x phone drawing at full resolution. What a finger moves
  // is measured in points, so a drag means the same on every screen.
  float pixelsPerPoint = 1.0f;
};

// Parts of the screen that the game's panels keep clear of: what the ad
// service shows over the game (its banners), in pixels from the top left, for
// a screen of the given size. The UiSystem moves and scales each shown panel's
// content into the space these leave (see UiPanel).
struct ReservedScreenAreas {
  std::function<std::vector<Rect>(Vec2 screen)> rects;
};

class CanvasGroup : public Component {
 public:
  bool interactable = true;
  bool blocksRaycasts = true;
  float alpha = 1.0f;
  static void reflect(Reflector<CanvasGroup>& r);
};

}  // namespace bt
