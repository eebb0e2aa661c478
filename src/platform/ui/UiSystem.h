#pragma once
// Pointer input for UI: hit-testing against rects, pressing buttons, and
// pointer handlers for elements that track a finger (joystick, track pad).
//
// Pointer positions are screen pixels, origin top-left. A press goes to the
// topmost hit element (canvases by sortingOrder, then later siblings on top);
// a button clicks when the pointer is released over the element it went down on,
// or, when the pointer stayed put (within kClickSlop), wherever the button has
// moved meanwhile, as long as it is still shown and uncovered.
//
// Keys and pad on panels (objects marked with UiPanel, see UiPanel.h): each
// frame, after the updates, the UiSystem reads the world's raw device
// snapshot (the DeviceInput service; none in headless runs, then nothing
// happens) and drives the top-most shown panel, the one drawn last:
//   Return, Space, pad A   press the focused button, or the panel's default
//                          button while no focus is shown; the press lands
//                          when the key comes up, if it went down on the
//                          same panel
//   arrows, d-pad, left stick  move the focus to the nearest button that way;
//                          at the edge it stays. The first such press only
//                          shows the focus, on the default button.
// The focus is drawn as an outline (an object "FocusRing" under the focused
// button). It shows once a key or the pad was used and hides again when the
// mouse moves or clicks or a finger touches. A panel reacts only from the
// frame after it appeared, so the press that opened it never presses it too
// (nor one in the frame it was opened by a click or a scene change). As the
// press lands on the key's release, after the updates, the key that closes a
// panel is not held for the game behind it (Space on the info panel's OK does
// not jump).
// Escape and pad Back are left to the game. Only pressed edges count: a held
// key presses once.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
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
  // Whether a pointer held down since before this element was there (hidden,
  // switched off) is handed to it once it is under the pointer again.
  virtual bool takesHeldPointers() const { return false; }
};

class UiSystem {
 public:
  // Pixels a pointer may travel between down and up and still be a click in place.
  static constexpr float kClickSlop = 12.0f;

  // The player's text size: screen-space texts are drawn this many times their font size
  // (1, 1.25 or 1.5). A text whose rect can't hold it whole at that size takes the next
  // size down that fits (never below its own font size), so no text is ever cut.
  void setTextScale(float scale) { textScale_ = scale > 0.0f ? scale : 1.0f; }
  [[nodiscard]] float textScale() const { return textScale_; }
  // The laid-out size of a text in pixels (the renderer's fonts); without one every text
  // takes the full text size.
  using TextMeasure = std::function<Vec2(const std::string& text, float pixelSize, bool bold, float wrapWidth)>;
  void setTextMeasure(TextMeasure measure) {
    measure_ = std::move(measure);
    fitted_.clear();
  }
  // The pixel size `t` is drawn at now: its font size on its canvas, times the text size that fits.
  [[nodiscard]] float textPixelSize(const Text& t) const;

  // Hooks the key and pad navigation into the world's frame end. The world
  // may be freed first: the destructor does not touch it.
  explicit UiSystem(World& world);
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // A shown panel as the player sees it: object names and rects in output
  // pixels (origin top left), buttons the pressable ones in hierarchy order.
  struct ShownButton {
    std::string name;
    Rect rect;
  };
  struct ShownText {
    std::string text;
    Rect rect;
  };
  struct ShownPanel {
    std::string name;
    Rect rect;
    std::vector<ShownButton> buttons;
    std::vector<ShownText> texts;  // the texts drawn on it, labels of its buttons included
  };
  // Back to front: the last one owns the keys.
  std::vector<ShownPanel> shownPanels() const;

  // Every control a pointer could press on the screen-space canvases, panel or
  // not (buttons, the on-screen stick and buttons, the look pad): active,
  // enabled, not faded out by a CanvasGroup, with a hit-testable graphic.
  // `covered`: something else takes a pointer at its centre; `interactable`
  // false: a button shown greyed out (it still takes room on the screen).
  struct ShownControl {
    std::string name;
    std::string canvas;  // the canvas object it is drawn on
    Rect rect;
    bool covered = false;
    bool interactable = true;
  };
  // In draw order: canvases by sortingOrder, each in hierarchy order.
  std::vector<ShownControl> shownControls() const;
  bool anyPanelShown() const;

  // Fits every shown panel clear of the screen's reserved areas (see UiPanel);
  // runs at the end of every frame, and may be called after a change that
  // should be seen at once.
  void layoutPanels();

  // The button the keys would press now (focused or default), or null; and
  // whether the focus outline is showing.
  Button* focusedButton() const;
  bool focusShown() const { return focusVisible_; }

  // The topmost raycast target under the point, or null.
  GameObject* hitTest(Vec2 screenPos) const;
  // True when the point is over any UI element (the game then ignores it for look).
  bool isOverUi(Vec2 screenPos) const { return hitTest(screenPos) != nullptr; }

  void pointerDown(int pointerId, Vec2 screenPos);
  // Also for a pointer held still: a control that came back under it may take it up.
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
    Vec2 downAt{0.0f, 0.0f};
    PointerHandler* handler = nullptr;
    Ref<Component> handlerRef;
    Ref<Button> button;
  };
  struct Panel {
    GameObject* object;
    std::vector<Button*> buttons;
  };
  std::vector<Panel> panels() const;
  std::vector<Button*> pressableButtons(GameObject& panel) const;
  Button* defaultButton(const Panel& panel) const;
  void navigate();
  void placeRing(Button* on);

  World& world_;
  std::map<int, Press> presses_;
  std::shared_ptr<UiSystem*> token_;
  Ref<GameObject> lastTop_;  // the top panel when the keys were last read
  Ref<Button> focus_;
  Ref<GameObject> armed_;  // the panel a confirming key went down on
  Ref<GameObject> ring_;
  bool focusVisible_ = false;
  int stickDir_ = -1;  // the left stick's held direction, for edges
  float textScale_ = 1.0f;
  TextMeasure measure_;
  struct Fitted {
    std::string text;
    Vec2 box{0.0f};
    float basePixels = 0.0f;
    float scale = 0.0f;
    bool bold = false, wrap = false;
    float pixels = 0.0f;
  };
  mutable std::unordered_map<const Text*, Fitted> fitted_;  // checked against its inputs on each use
};

// The first of the element or its parents that handles pointers.
Button* buttonFor(GameObject& element);

void registerUiComponents(TypeRegistry& types);

}  // namespace bt
