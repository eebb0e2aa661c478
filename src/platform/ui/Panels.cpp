#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/DeviceInput.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiPanel.h"
#include "platform/ui/UiSystem.h"

namespace bt {

void UiPanel::reflect(Reflector<UiPanel>& r) {
  r.field("defaultButtons", &UiPanel::defaultButtons).field("takesText", &UiPanel::takesText);
}

namespace {

enum Dir { None = -1, Up, Down, Left, Right };

// Multiplies the enabled groups from the object up to the root: 0.5 inside 0.5 gives 0.25, and one
// zero hides everything below it.
float groupAlpha(const GameObject& o) {
  float a = 1.0f;
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    if (auto* g = t->gameObject().getComponent<CanvasGroup>(); g && g->isActiveAndEnabled()) a *= g->alpha;
  }
  return a;
}

// Panels in hierarchy order below one canvas; nested canvases are walked as their own.
void collectPanels(GameObject& o, const Canvas* canvas, std::vector<GameObject*>& out) {
  if (!o.activeInHierarchy()) return;
  // The canvas being walked is itself found here on its own object, so only a different canvas
  // ends the walk.
  if (auto* nested = o.getComponent<Canvas>(); nested && nested != canvas) return;
  if (auto* p = o.getComponent<UiPanel>(); p && p->enabled() && groupAlpha(o) > 0.0f) out.push_back(&o);
  for (Transform* child : o.transform().children()) collectPanels(child->gameObject(), canvas, out);
}

// Without a RectTransform the panel counts as its whole canvas, turned into pixels; outside a
// canvas the rect is empty.
Rect panelRect(GameObject& o) {
  if (auto* rt = o.getComponent<RectTransform>()) return rt->screenRect();
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    if (auto* c = t->gameObject().getComponent<Canvas>()) {
      const Rect a = c->area();
      const float k = c->scaleFactor();
      return {a.x * k, a.y * k, a.w * k, a.h * k};
    }
  }
  return {};
}

Rect rectOf(const Button& b) {
  auto* rt = b.gameObject().getComponent<RectTransform>();
  return rt ? rt->screenRect() : Rect{};
}

Vec2 centreOf(const Button& b) { return rectOf(b).center(); }

// The nearest button that lies the given way. Buttons level with this one
// (their rects overlap sideways) come first, so Right stays in its row; among
// the rest the sideways gap between the rects counts, and centres break ties.
Button* neighbour(const std::vector<Button*>& buttons, const Button& from, Dir dir) {
  const bool vertical = dir == Up || dir == Down;
  const float sign = dir == Up || dir == Left ? -1.0f : 1.0f;
  const Rect a = rectOf(from);
  const Vec2 c = a.center();
  Button* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Button* b : buttons) {
    if (b == &from) continue;
    const Rect r = rectOf(*b);
    const Vec2 v = r.center() - c;
    // Positive when b lies the wanted way. Screen y grows downwards, hence the negative sign for
    // Up.
    const float along = sign * (vertical ? v.y : v.x);
    // Centres less than about a pixel apart have no direction between them, so such a button is
    // passed over.
    if (along <= 1.0f) continue;
    const float side = std::abs(vertical ? v.x : v.y);
    const float halves = vertical ? (a.w + r.w) * 0.5f : (a.h + r.h) * 0.5f;
    // Two rects 60 high whose centres are 40 apart overlap, gap 0; at 100 apart the gap is 40.
    const float gap = std::max(0.0f, side - halves);
    // The 1e6 ranks a button with a gap behind those without one. Going Right between buttons 60
    // high, a level one 300 away scores 300, while one 80 right and 100 down scores 80 + 80 + 10
    // on top of 1e6.
    const float score = (gap > 0.0f ? 1e6f : 0.0f) + along + 2.0f * gap + 0.1f * side;
    if (score < bestScore) {
      bestScore = score;
      best = b;
    }
  }
  return best;
}

Dir keyDirection(const DeviceInput& in) {
  const std::pair<Key, Dir> keys[] = {{Key::Up, Up}, {Key::Down, Down}, {Key::Left, Left}, {Key::Right, Right}};
  // If several keys go down in one frame the first in the table wins, and keys come before the
  // pad.
  for (auto [k, d] : keys) {
    if (in.keys.pressed(k)) return d;
  }
  const std::pair<GamepadButton, Dir> pad[] = {{GamepadButton::DPadUp, Up},
                                               {GamepadButton::DPadDown, Down},
                                               {GamepadButton::DPadLeft, Left},
                                               {GamepadButton::DPadRight, Right}};
  for (auto [b, d] : pad) {
    if (in.gamepad.pressed(b)) return d;
  }
  return None;
}

// The left stick as four buttons: pushed past 0.6 along one axis, let go below 0.3.
int stickDirection(const DeviceInput& in, int held) {
  if (!in.gamepadConnected) return None;
  const float x = in.axis(GamepadAxis::LeftX), y = in.axis(GamepadAxis::LeftY);
  const float m = std::max(std::abs(x), std::abs(y));
  if (m < 0.3f) return None;
  // Between the two limits the old direction stays, so a stick trembling near 0.6 does not count
  // as several pushes.
  if (m < 0.6f) return held;
  // An exact diagonal counts as vertical. The stick's y is positive upwards, unlike screen y.
  if (std::abs(x) > std::abs(y)) return x > 0 ? Right : Left;
  return y > 0 ? Up : Down;
}

bool pointerUsed(const DeviceInput& in) {
  for (bool p : in.mouse.pressedNow) {
    if (p) return true;
  }
  // Movement of a captured mouse does not count as pointing at the UI.
  return !in.touches.empty() || (!in.mouseCaptured && in.mouseDelta != Vec2{0.0f});
}

}  // namespace

UiSystem::UiSystem(World& world) : world_(world), token_(std::make_shared<UiSystem*>(this)) {
  // The callback holds a weak token instead of this, so when it runs after the UiSystem is gone
  // the lock fails and nothing is touched.
  std::weak_ptr<UiSystem*> weak = token_;
  // At the end of the frame, after the updates: a key that closes a panel must
  // not also reach the game behind it in the same frame (Space would jump).
  world.addSystem(World::Phase::EndOfFrame, [weak] {
    if (auto self = weak.lock()) {
      (*self)->layoutPanels();
      (*self)->navigate();
    }
  });
}

UiSystem::~UiSystem() = default;

std::vector<UiSystem::Panel> UiSystem::panels() const {
  std::vector<Canvas*> canvases = world_.findObjectsOfType<Canvas>();
  // A stable sort keeps canvases of equal sortingOrder in the order they were found; drawList
  // sorts the same way, so panel order matches drawing order.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<GameObject*> objects;
  for (Canvas* c : canvases) {
    if (!c->worldSpace && c->enabled()) collectPanels(c->gameObject(), c, objects);
  }
  std::vector<Panel> out;
  out.reserve(objects.size());
  // The button lists stay empty here; callers that need one fill it with pressableButtons.
  for (GameObject* o : objects) out.push_back({o, {}});
  return out;
}

std::vector<Button*> UiSystem::pressableButtons(GameObject& panel) const {
  std::vector<Button*> out;
  auto walk = [&](auto& self, GameObject& o) -> void {
    if (!o.activeInHierarchy()) return;
    if (&o != &panel) {
      if (auto* inner = o.getComponent<UiPanel>(); inner && inner->enabled()) return;  // its own panel
    }
    if (auto* b = o.getComponent<Button>(); b && b->isInteractable()) {
      // Pressable means a pointer at its centre would press it: nothing covers it.
      GameObject* hit = hitTest(centreOf(*b));
      // The hit may be a label or picture inside the button, so its owning button is compared. A
      // button with no raycast target at its centre is therefore not listed.
      if (hit && buttonFor(*hit) == b) out.push_back(b);
    }
    for (Transform* child : o.transform().children()) self(self, child->gameObject());
  };
  walk(walk, panel);
  return out;
}

// Takes the first pressable entry of defaultButtons, in the order given there, then the first
// button in hierarchy order. Null only when nothing can be pressed.
Button* UiSystem::defaultButton(const Panel& panel) const {
  if (panel.buttons.empty()) return nullptr;
  if (auto* marker = panel.object->getComponent<UiPanel>()) {
    for (const Ref<Button>& want : marker->defaultButtons) {
      if (Button* b = want.get(); b && std::find(panel.buttons.begin(), panel.buttons.end(), b) != panel.buttons.end()) {
        return b;
      }
    }
  }
  return panel.buttons.front();
}

namespace {
// Walks the shown elements below a panel's root, not into panels or canvases nested in it.
template <class F>
void forEachShownBelow(GameObject& root, F&& f) {
  auto walk = [&](auto& self, GameObject& o) -> void {
    for (Transform* child : o.transform().children()) {
      GameObject& c = child->gameObject();
      // Skipping an element skips its whole subtree.
      if (!c.activeInHierarchy() || c.getComponent<Canvas>()) continue;
      if (auto* inner = c.getComponent<UiPanel>(); inner && inner->enabled()) continue;
      f(c);
      self(self, c);
    }
  };
  walk(walk, root);
}

Vec2 screenOf(const World& w) {
  if (auto* s = w.service<ScreenInfo>()) return s->size;
  return {1280.0f, 720.0f};
}
}  // namespace

std::vector<UiSystem::ShownPanel> UiSystem::shownPanels() const {
  std::vector<ShownPanel> out;
  for (const Panel& p : panels()) {
    ShownPanel shown{p.object->name(), panelRect(*p.object), {}, {}};
    for (Button* b : pressableButtons(*p.object)) {
      auto* rt = b->gameObject().getComponent<RectTransform>();
      shown.buttons.push_back({b->gameObject().name(), rt ? rt->screenRect() : Rect{}});
    }
    forEachShownBelow(*p.object, [&](GameObject& o) {
      auto* t = o.getComponent<Text>();
      auto* rt = o.getComponent<RectTransform>();
      if (t && t->enabled() && rt && !t->text.empty() && groupAlpha(o) > 0.0f) shown.texts.push_back({t->text, rt->screenRect()});
    });
    out.push_back(std::move(shown));
  }
  return out;
}

namespace {
// What takes a pointer on this object: a button (greyed out or not) or a pointer handler.
bool takesPointer(GameObject& o) {
  if (auto* b = o.getComponent<Button>(); b && b->enabled()) return true;
  for (const auto& c : o.components()) {
    if (dynamic_cast<PointerHandler*>(c.get()) && c->isActiveAndEnabled()) return true;
  }
  return false;
}

bool raysBlocked(const GameObject& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    if (auto* g = t->gameObject().getComponent<CanvasGroup>(); g && g->isActiveAndEnabled() && !g->blocksRaycasts) {
      return true;
    }
  }
  return false;
}

// A graphic a pointer can hit, on the object or below it (not in a nested canvas).
bool hittable(GameObject& o) {
  for (const auto& c : o.components()) {
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled() && g->raycastTarget) return true;
  }
  for (Transform* child : o.transform().children()) {
    GameObject& c = child->gameObject();
    if (c.activeInHierarchy() && !c.getComponent<Canvas>() && hittable(c)) return true;
  }
  return false;
}
}  // namespace

std::vector<UiSystem::ShownControl> UiSystem::shownControls() const {
  std::vector<Canvas*> canvases = world_.findObjectsOfType<Canvas>();
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<ShownControl> out;
  for (Canvas* canvas : canvases) {
    if (canvas->worldSpace || !canvas->enabled()) continue;
    auto walk = [&](auto& self, GameObject& o) -> void {
      if (!o.activeInHierarchy()) return;
      if (auto* nested = o.getComponent<Canvas>(); nested && nested != canvas) return;
      auto* rt = o.getComponent<RectTransform>();
      if (rt && takesPointer(o) && groupAlpha(o) > 0.0f && !raysBlocked(o) && hittable(o)) {
        const Rect r = rt->screenRect();
        bool covered = true;
        for (GameObject* hit = hitTest(r.center()); hit;) {
          if (hit == &o) {
            covered = false;
            break;
          }
          Transform* up = hit->transform().parent();
          hit = up ? &up->gameObject() : nullptr;
        }
        auto* b = o.getComponent<Button>();
        out.push_back({o.name(), canvas->gameObject().name(), r, covered, !b || b->isInteractable()});
      }
      for (Transform* child : o.transform().children()) self(self, child->gameObject());
    };
    walk(walk, canvas->gameObject());
  }
  return out;
}

void UiSystem::layoutPanels() {
  // Reset before measuring: screenRect applies the fits, so an old one would be measured into the
  // new one. It also puts panels back when no area is reserved any more.
  for (UiPanel* p : world_.findObjectsOfType<UiPanel>(true)) p->fit = {};
  const auto* reserved = world_.service<ReservedScreenAreas>();
  if (!reserved || !reserved->rects) return;
  const Vec2 screen = screenOf(world_);
  const std::vector<Rect> areas = reserved->rects(screen);
  if (areas.empty()) return;
  // Outer panels first: a panel inside another is fitted where the outer one put it.
  for (const Panel& p : panels()) {
    auto* marker = p.object->getComponent<UiPanel>();
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    forEachShownBelow(*p.object, [&](GameObject& o) {
      auto* rt = o.getComponent<RectTransform>();
      if (!rt) return;
      bool drawn = false;
      for (const auto& c : o.components()) {
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) drawn = true;
      }
      if (!drawn) return;
      const Rect r = rt->screenRect();
      // A full-screen dimming layer would make the content as large as the screen and force it to
      // shrink. The half pixel allows for rounding.
      if (r.x <= 0.5f && r.y <= 0.5f && r.x + r.w >= screen.x - 0.5f && r.y + r.h >= screen.y - 0.5f) return;
      if (!any) {
        x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
        any = true;
      } else {
        x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
      }
    });
    // marker is not null, since collectPanels lists only objects that have a UiPanel. With no
    // drawn content the fit stays at its default.
    if (any) marker->fit = fitClearOf({x0, y0, x1 - x0, y1 - y0}, areas, screen);
  }
}

bool UiSystem::anyPanelShown() const { return !panels().empty(); }

// Gives the remembered focus only while the ring is in use and the button is still pressable,
// otherwise the button a confirm key would start from. Changes no state.
Button* UiSystem::focusedButton() const {
  auto all = panels();
  if (all.empty()) return nullptr;
  Panel top = all.back();
  top.buttons = pressableButtons(*top.object);
  Button* f = focus_.get();
  if (focusVisible_ && f && std::find(top.buttons.begin(), top.buttons.end(), f) != top.buttons.end()) return f;
  return defaultButton(top);
}

void UiSystem::navigate() {
  const auto* in = world_.service<const DeviceInput>();
  if (!in) return;
  if (pointerUsed(*in)) focusVisible_ = false;
  const int stick = stickDirection(*in, stickDir_);
  const bool stickEdge = stick != None && stick != stickDir_;
  stickDir_ = stick;

  auto all = panels();
  GameObject* top = all.empty() ? nullptr : all.back().object;
  // A panel that came up since the last frame ended waits: the press that opened it is not for it.
  const bool settled = top && lastTop_.get() == top;
  lastTop_ = top ? top->ref() : Ref<GameObject>();
  if (!top) {
    placeRing(nullptr);
    return;
  }
  Panel panel = all.back();
  panel.buttons = pressableButtons(*top);
  Button* fallback = defaultButton(panel);
  auto listed = [&](Button* b) { return b && std::find(panel.buttons.begin(), panel.buttons.end(), b) != panel.buttons.end(); };
  if (!settled || !listed(focus_.get())) focus_ = fallback ? fallback->ref<Button>() : Ref<Button>();

  if (settled) {
    Dir dir = keyDirection(*in);
    if (dir == None && stickEdge) dir = Dir(stick);
    if (dir != None) {
      if (Button* from = focus_.get(); from && focusVisible_) {
        if (Button* to = neighbour(panel.buttons, *from, dir)) focus_ = to->ref<Button>();
      }
      focusVisible_ = true;
    }
    // The press lands when the key comes up, as a click does, so the key is no
    // longer held for the game behind the panel (a held Space jumps). It counts
    // only if it went down on this panel.
    const auto* marker = top->getComponent<UiPanel>();
    const bool spacePresses = !(marker && marker->takesText);
    const bool up = in->keys.released(Key::Enter) || (spacePresses && in->keys.released(Key::Space)) ||
                    in->gamepad.released(GamepadButton::A);
    const bool down = in->keys.pressed(Key::Enter) || (spacePresses && in->keys.pressed(Key::Space)) ||
                      in->gamepad.pressed(GamepadButton::A);
    // Down and up inside one frame (a quick tap, a slow frame): the press came first.
    auto tapped = [](const auto& set, auto b) { return set.pressed(b) && set.released(b) && !set.held(b); };
    const bool tap = tapped(in->keys, Key::Enter) || (spacePresses && tapped(in->keys, Key::Space)) ||
                     tapped(in->gamepad, GamepadButton::A);
    auto arm = [&] {
      if (!focusVisible_) focus_ = fallback ? fallback->ref<Button>() : Ref<Button>();
      focusVisible_ = true;
      armed_ = top->ref();
    };
    if (tap) arm();
    bool clicked = false;
    if (up && armed_.get() == top) {
      if (Button* b = focus_.get()) {
        b->click();
        clicked = true;
        // What the press opened is shown from now on, and waits for the next press.
        auto after = panels();
        lastTop_ = after.empty() ? Ref<GameObject>() : after.back().object->ref();
      }
    }
    if (up) armed_.reset();
    if (down && !tap && (!clicked || lastTop_.get() == top)) arm();  // not on what the click just opened
  } else {
    armed_.reset();
  }
  placeRing(focusVisible_ ? focus_.get() : nullptr);
}

// Keeps one ring and hangs it below the focused button, where it follows that button's layout.
// Null hides it without giving it up.
void UiSystem::placeRing(Button* on) {
  GameObject* ring = ring_.get();
  if (!on) {
    if (ring && ring->activeSelf()) ring->setActive(false);
    return;
  }
  if (!ring) {
    constexpr float kPad = 6.0f, kLine = 5.0f;  // canvas units around and across
    ring = &world_.createObject("FocusRing", &on->transform());
    auto& rt = ring->addComponent<RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    // Anchors at 0 and 1 stretch with the button and sizeDelta adds the padding: a 200 x 80 button
    // gets a 212 x 92 ring.
    rt.sizeDelta = {2 * kPad, 2 * kPad};
    struct Edge {
      Vec2 anchorMin, anchorMax, pivot, size;
    };
    // Each bar is stretched along one side of the ring. Its pivot lies on that side, so the
    // thickness grows inwards.
    const Edge edges[] = {{{0, 0}, {1, 0}, {0.5f, 0}, {0, kLine}},
                          {{0, 1}, {1, 1}, {0.5f, 1}, {0, kLine}},
                          {{0, 0}, {0, 1}, {0, 0.5f}, {kLine, 0}},
                          {{1, 0}, {1, 1}, {1, 0.5f}, {kLine, 0}}};
    for (const Edge& e : edges) {
      GameObject& bar = world_.createObject("FocusEdge", &ring->transform());
      auto& brt = bar.addComponent<RectTransform>();
      brt.anchorMin = e.anchorMin;
      brt.anchorMax = e.anchorMax;
      brt.pivot = e.pivot;
      brt.sizeDelta = e.size;
      auto& img = bar.addComponent<Image>();
      img.color = {1.0f, 0.86f, 0.25f, 1.0f};
      // The bars lie outside the button's rect; as raycast targets they would let presses beside
      // the button count as presses on it.
      img.raycastTarget = false;
    }
    ring_ = ring->ref();
  } else if (ring->transform().parent() != &on->transform()) {
    // The ring's layout is relative to its parent, so the new button's size is taken up without
    // changing any field.
    ring->transform().setParent(&on->transform(), false);
  }
  if (!ring->activeSelf()) ring->setActive(true);
}

}  // namespace bt

namespace bt {

float UiSystem::textPixelSize(const Text& t) const {
  auto* rt = t.gameObject().getComponent<RectTransform>();
  const float base = t.fontSize * (rt ? rt->pixelScale() : 1.0f);
  if (textScale_ <= 1.0f || !measure_ || !rt || t.text.empty()) return base * textScale_;
  const Rect r = rt->screenRect();
  const Vec2 box{r.w, r.h};
  Fitted& f = fitted_[&t];
  if (f.text == t.text && f.box == box && f.basePixels == base && f.scale == textScale_ && f.bold == t.bold &&
      f.wrap == t.wrap) {
    return f.pixels;
  }
  if (fitted_.size() > 4096) {  // texts come and go with scenes; their stale entries go now and then
    fitted_.clear();
    return textPixelSize(t);
  }
  f = {t.text, box, base, textScale_, t.bold, t.wrap, base};
  // Only the three text sizes, so the fonts bake no sizes beyond those the player can choose.
  for (float scale : {textScale_, 1.25f, 1.0f}) {
    if (scale > textScale_) continue;
    const Vec2 size = measure_(t.text, base * scale, t.bold, t.wrap ? r.w : 0.0f);
    f.pixels = base * scale;
    if (size.x <= r.w + 1.0f && size.y <= r.h + 1.0f) break;
  }
  return f.pixels;
}

}  // namespace bt
