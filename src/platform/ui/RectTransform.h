#pragma once
// Layout of a UI element inside its parent's rect (canvas units, y down).
//
// The rect is anchored to a sub-rect of the parent given by anchorMin/anchorMax
// (0..1 of the parent, origin top-left); sizeDelta adds to the anchored size and
// anchoredPosition moves the pivot from the anchors' reference point.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + w && p.y <= y + h; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f, 0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};

  // The rect in canvas units, from the parents' rects up to the canvas.
  Rect rect() const;
  // The same in screen pixels, as drawn: moved and scaled with the panel it is
  // in when that panel keeps clear of a banner (UiPanel::fit).
  Rect screenRect() const;
  // Output pixels per canvas unit for this element (text and border sizes).
  float pixelScale() const;

  static void reflect(Reflector<RectTransform>& r);
};

// The rect of an object's UI parent: its RectTransform, or the canvas area.
Rect parentRectOf(const GameObject& object);

}  // namespace bt
