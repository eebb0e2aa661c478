#pragma once
// Pointer input for UI: hit-testing against rects, pressing buttons, and
// pointer handlers for elements that track a finger (joystick, track pad).
//
// Pointer positions are screen pixels, origin top-left. A press goes to the
// topmost hit element (canvases by sortingOrder, then later siblings on top);
// a button clicks when the pointer is released over the element it went down on.

#include <map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"

namespace bt {

// Elements that follow a pointer from down to up.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onPointerDown(int pointerId, Vec2 screenPos) {}
  virtual void onPointerDrag(int pointerId, Vec2 screenPos) {}
  virtual void onPointerUp(int pointerId, Vec2 screenPos) {}
};

class UiSystem {
 public:
  explicit UiSystem(World& world) : world_(world) {}

  // The topmost raycast target under the point, or null.
  GameObject* hitTest(Vec2 screenPos) const;
  // True when the point is over any UI element (the game then ignores it for look).
  bool isOverUi(Vec2 screenPos) const { return hitTest(screenPos) != nullptr; }

  void pointerDown(int pointerId, Vec2 screenPos);
  void pointerMove(int pointerId, Vec2 screenPos);
  void pointerUp(int pointerId, Vec2 screenPos);
  // Down and up at the centre of the element: what a test or the bot does to press it.
  bool tap(GameObject& element);

  // Graphics to draw, back to front: canvases by sortingOrder, each in hierarchy order.
  struct DrawItem {
    const Canvas* canvas;
    Graphic* graphic;
  };
  std::vector<DrawItem> drawList() const;
  // The graphics of one world-space canvas, in hierarchy order (drawn where it stands in 3D).
  std::vector<DrawItem> worldCanvasItems(const Canvas& canvas) const;

 private:
  struct Press {
    Ref<GameObject> target;  // what went down
    PointerHandler* handler = nullptr;
    Ref<Component> handlerRef;
    Ref<Button> button;
  };
  World& world_;
  std::map<int, Press> presses_;
};

// The first of the element or its parents that handles pointers.
Button* buttonFor(GameObject& element);

void registerUiComponents(TypeRegistry& types);

}  // namespace bt
