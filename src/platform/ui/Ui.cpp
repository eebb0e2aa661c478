/*
 * Works out where UI elements lie on the screen and turns pointer input into presses on them.
 * Layout runs on demand: a rect is computed from its parents' rects up to the canvas, scaled to
 * pixels, then shifted by the fit of the panels above it. The draw list and the hit test share one
 * ordering, so what is drawn last is what a pointer meets first. A press is remembered per pointer
 * id between down and up, and a button's click runs its scene bindings before its code listeners.
 * Scene reading checks a binding's shape at once and looks up its target later.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiPanel.h"
#include "platform/ui/UiSystem.h"

namespace bt {

namespace {
// Without a ScreenInfo service the size falls back to 1280x720, so layout still gives usable
// numbers.
Vec2 screenSize(const World& w) {
  if (auto* s = w.service<ScreenInfo>()) return s->size;
  return {1280.0f, 720.0f};
}

// The search starts at the object itself and the nearest canvas wins, so a nested canvas hides the
// outer one. Null when there is none on the way up.
const Canvas* canvasOf(const GameObject& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    if (auto* c = t->gameObject().getComponent<Canvas>()) return c;
  }
  return nullptr;
}
}  // namespace

// ---------------------------------------------------------------- layout

float Canvas::scaleFactor() const {
  const Vec2 s = screenSize(world());
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
  // Blending the logarithms makes doubling one axis and halving the other cancel out at a match of
  // 0.5. A 2560x720 screen with a 1280x720 reference gives lw = 1 and lh = 0, so match 0 scales by
  // 2, match 1 by 1 and match 0.5 by about 1.41.
  const float lw = std::log2(s.x / referenceResolution.x);
  const float lh = std::log2(s.y / referenceResolution.y);
  return std::exp2(lw + (lh - lw) * std::clamp(matchWidthOrHeight, 0.0f, 1.0f));
}

// A world-space canvas has 100 canvas units per unit of worldSize: 2 x 0.5 becomes 200 x 50. A
// screen canvas divides the pixels by the scale factor, so multiplying by it again in screenRect
// covers exactly the screen.
Rect Canvas::area() const {
  if (worldSpace) return {0, 0, worldSize.x * 100.0f, worldSize.y * 100.0f};
  const Vec2 s = screenSize(world());
  const float k = scaleFactor();
  return {0, 0, s.x / k, s.y / k};
}

// Calls RectTransform::rect() on the parent, which calls back here for the next level, so the two
// climb the hierarchy together until a canvas area or the root ends it.
Rect parentRectOf(const GameObject& object) {
  const Transform* p = object.transform().parent();
  if (!p) {
    // A root object has no parent to measure against: a canvas there uses its own area, and
    // anything else gets the default screen size.
    if (auto* c = object.getComponent<Canvas>()) return c->area();
    return {0, 0, 1280.0f, 720.0f};
  }
  const GameObject& po = p->gameObject();
  if (auto* c = po.getComponent<Canvas>()) {
    // A nested screen canvas's own rect transform, if any, still lays it out. A
    // world-space canvas is its own space wherever it hangs (over a creature's head).
    if (auto* rt = po.getComponent<RectTransform>(); rt && po.transform().parent() && !c->worldSpace) {
      return rt->rect();
    }
    return c->area();
  }
  if (auto* rt = po.getComponent<RectTransform>()) return rt->rect();
  // An object with neither a canvas nor a RectTransform is transparent to layout: its children are
  // placed against the next ancestor that has a rect.
  return parentRectOf(po);
}

// Nothing is cached, so a change to a parent shows on the next call. In a 1000x500 parent at the
// origin, with anchors and pivot at 0.5, sizeDelta 200x100 and anchoredPosition (10, 20), the
// reference point is (500, 250), the pivot lands on (510, 270) and the rect is {410, 220, 200,
// 100}. With anchors 0 to 1 and sizeDelta -20 the element is stretched to the parent's size less
// 20.
Rect RectTransform::rect() const {
  const Rect pr = parentRectOf(gameObject());
  const float ax0 = pr.x + pr.w * anchorMin.x, ax1 = pr.x + pr.w * anchorMax.x;
  const float ay0 = pr.y + pr.h * anchorMin.y, ay1 = pr.y + pr.h * anchorMax.y;
  const float w = (ax1 - ax0) + sizeDelta.x;
  const float h = (ay1 - ay0) + sizeDelta.y;
  // Reference point: the anchors' point at the pivot; y grows downwards.
  const float refX = ax0 + (ax1 - ax0) * pivot.x;
  const float refY = ay0 + (ay1 - ay0) * pivot.y;
  const float px = refX + anchoredPosition.x;
  const float py = refY + anchoredPosition.y;
  return {px - w * pivot.x, py - h * pivot.y, w, h};
}

namespace {
// Elements that fill the screen (a dimming layer) stay where they are when their panel moves.
bool fillsScreen(const Rect& r, Vec2 screen) {
  // The half pixel of slack absorbs rounding from dividing by the canvas scale and multiplying
  // back.
  return r.x <= 0.5f && r.y <= 0.5f && r.x + r.w >= screen.x - 0.5f && r.y + r.h >= screen.y - 0.5f;
}

// The fits of the panels above the element (not the element's own), outermost first.
template <class F>
void forEachPanelFit(const GameObject& o, F&& f) {
  // Pointers into the panels are gathered from the inside out and then read backwards. Gathering
  // stops after 16 fits that are not identity, which keeps the array in bounds, or at the nearest
  // canvas, whose own object is still looked at.
  const UiPanel::Fit* fits[16];
  int n = 0;
  for (const Transform* t = o.transform().parent(); t && n < 16; t = t->parent()) {
    const GameObject& a = t->gameObject();
    if (auto* p = a.getComponent<UiPanel>(); p && !p->fit.identity()) fits[n++] = &p->fit;
    if (a.getComponent<Canvas>()) break;
  }
  while (n > 0) f(*fits[--n]);
}
}  // namespace

Rect RectTransform::screenRect() const {
  const Rect r = rect();
  const Canvas* c = canvasOf(gameObject());
  // Elements of a world-space canvas have no place in screen pixels, so their rect stays in canvas
  // units.
  if (c && c->worldSpace) return r;
  const float k = c ? c->scaleFactor() : 1.0f;
  Rect px{r.x * k, r.y * k, r.w * k, r.h * k};
  if (c && !fillsScreen(px, screenSize(world()))) forEachPanelFit(gameObject(), [&](const UiPanel::Fit& f) { px = f.apply(px); });
  return px;
}

float RectTransform::pixelScale() const {
  const Canvas* c = canvasOf(gameObject());
  if (!c || c->worldSpace) return 1.0f;
  float k = c->scaleFactor();
  const Rect r = rect();
  // Uses the same test as screenRect, so text and borders shrink exactly when the element's rect
  // does.
  if (!fillsScreen({r.x * k, r.y * k, r.w * k, r.h * k}, screenSize(world()))) {
    forEachPanelFit(gameObject(), [&](const UiPanel::Fit& f) { k *= f.scale; });
  }
  return k;
}

// Cuts the grown areas out of the screen, tries the content in each region left over, and returns
// the scale and offset of the best one. If no region is left, the identity fit comes back.
UiPanel::Fit fitClearOf(const Rect& content, const std::vector<Rect>& areas, Vec2 screen, float margin) {
  auto overlaps = [](const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  std::vector<Rect> grown;
  for (const Rect& a : areas) {
    // Areas with no size reserve nothing, so they are dropped before the margin would give them
    // one.
    if (a.w > 0 && a.h > 0) grown.push_back({a.x - margin, a.y - margin, a.w + 2 * margin, a.h + 2 * margin});
  }
  // Returning early for empty content also keeps the divisions by its width and height below from
  // dividing by zero.
  if (content.w <= 0 || content.h <= 0 ||
      std::none_of(grown.begin(), grown.end(), [&](const Rect& a) { return overlaps(content, a); })) {
    return {};
  }
  // The free regions: the screen split beside, above and below each area in turn.
  std::vector<Rect> free{{0, 0, screen.x, screen.y}};
  for (const Rect& a : grown) {
    std::vector<Rect> next;
    for (const Rect& r : free) {
      if (!overlaps(r, a)) {
        next.push_back(r);
        continue;
      }
      const float right = r.x + r.w, bottom = r.y + r.h;
      // The four parts may overlap at the corners: left and right keep the full height, above and
      // below the full width, so each is as large as it can be. On a 1280x720 screen, a banner {0,
      // 640, 1280, 80} with margin 8 grows to {-8, 632, 1296, 96}, and only the part above it,
      // 1280x632, survives.
      const Rect parts[] = {{r.x, r.y, a.x - r.x, r.h},
                            {a.x + a.w, r.y, right - (a.x + a.w), r.h},
                            {r.x, r.y, r.w, a.y - r.y},
                            {r.x, a.y + a.h, r.w, bottom - (a.y + a.h)}};
      for (const Rect& p : parts) {
        // Also drops the parts with negative size that arise where an area reaches past the
        // region's edge.
        if (p.w >= 1.0f && p.h >= 1.0f) next.push_back(p);
      }
    }
    free = std::move(next);
  }
  UiPanel::Fit best;
  float bestScale = -1.0f, bestMove = 0.0f;
  const Vec2 c = content.center();
  for (const Rect& r : free) {
    // The cap of 1 means content is shrunk when needed but never enlarged.
    const float s = std::min({1.0f, r.w / content.w, r.h / content.h});
    const float w = content.w * s, h = content.h * s;
    // The centre moves only as far as the region demands. Content {340, 100, 600, 600} in a free
    // region of 1280x632 keeps scale 1; its centre (640, 400) is clamped to (640, 332), which
    // gives the offset (0, -68).
    const Vec2 at{std::clamp(c.x, r.x + w * 0.5f, r.x + r.w - w * 0.5f), std::clamp(c.y, r.y + h * 0.5f, r.y + r.h - h * 0.5f)};
    const float move = std::abs(at.x - c.x) + std::abs(at.y - c.y);
    // Sizes within a thousandth count as equal, so the nearer place wins.
    if (s > bestScale + 1e-3f || (std::abs(s - bestScale) <= 1e-3f && move < bestMove)) {
      bestScale = s;
      bestMove = move;
      best.scale = s;
      // Chosen so that scaling and then shifting takes the old centre c to at, matching the order
      // in Fit::apply.
      best.offset = at - c * s;
    }
  }
  return best;
}

// ---------------------------------------------------------------- graphics

FieldError Sprite::fromScene(const nlohmann::json& v, Sprite& out, FieldReadContext&) {
  // Null is a valid value meaning no sprite; other non-strings are errors and leave the name as it
  // was.
  if (v.is_null()) {
    out.name.clear();
    return std::nullopt;
  }
  if (!v.is_string()) return detail::typeError("a sprite name", v);
  out.name = v.get<std::string>();
  return std::nullopt;
}

// NaN is replaced first because it compares false with both bounds and would pass through the
// clamp.
void Image::setFillAmount(float f) { fillAmount_ = std::clamp(std::isnan(f) ? 0.0f : f, 0.0f, 1.0f); }

// ---------------------------------------------------------------- buttons

FieldError ButtonBinding::fromScene(const nlohmann::json& v, ButtonBinding& out, FieldReadContext& ctx) {
  if (!v.is_object() || !v.contains("target") || !v["target"].is_string() || !v.contains("op") ||
      !v["op"].is_string()) {
    return detail::typeError("a binding {\"target\": id, \"component\": type, \"op\": name}", v);
  }
  // Rejecting unknown keys turns a misspelt optional key into an error instead of a silently
  // missing setting.
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it.key() != "target" && it.key() != "component" && it.key() != "op" && it.key() != "arg") {
      return "binding: unknown key '" + it.key() + "'";
    }
  }
  out.op = v["op"].get<std::string>();
  if (v.contains("arg")) {
    if (!v["arg"].is_number_integer()) return "binding: 'arg' must be an integer";
    out.arg = v["arg"].get<int>();
  }
  std::string typeName;
  if (v.contains("component")) {
    if (!v["component"].is_string()) return "binding: 'component' must be a type name";
    typeName = v["component"].get<std::string>();
    if (!ctx.types().find(typeName)) return "binding: unknown component type '" + typeName + "'";
  }
  // The deferred callback writes through this pointer, so the binding must stay at the same
  // address until references are resolved.
  ButtonBinding* target = &out;
  const std::string id = v["target"].get<std::string>();
  const TypeRegistry* types = &ctx.types();
  return ctx.deferReference(id, [target, id, typeName, types](GameObject* o, Component* c) -> FieldError {
    // An id that names a component directly settles the target. One that names an object needs the
    // type name, and the first component with exactly that type info is taken.
    if (!c) {
      if (typeName.empty()) return "binding to object '" + id + "' needs a 'component' type";
      const TypeInfo* info = types->find(typeName);
      for (const auto& comp : o->components()) {
        if (comp->typeInfo() == info) {
          c = comp.get();
          break;
        }
      }
      if (!c) return "object '" + id + "' has no " + typeName;
    }
    // Looking the operation up here makes a wrong name fail while references are resolved, not at
    // the first click.
    const OperationInfo* op = c->typeInfo() ? c->typeInfo()->operation(target->op) : nullptr;
    if (!op) return "binding: " + c->typeName() + " has no operation '" + target->op + "'";
    // The reverse is allowed: an operation that takes an integer may be bound without 'arg', and
    // click() then passes 0.
    if (!op->takesInt && target->arg) return "binding: operation '" + target->op + "' takes no argument";
    target->target = c->ref<Component>();
    return std::nullopt;
  });
}

int Button::addListener(std::function<void()> fn) {
  // Ids only count up and are not handed out again after a removal, so an old id cannot remove a
  // newer listener.
  const int id = nextListener_++;
  listeners_.push_back({id, std::move(fn)});
  return id;
}

void Button::removeListener(int id) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; }),
                   listeners_.end());
}

// One enabled CanvasGroup with interactable off, on the button or any ancestor, is enough to
// disable it; a group nearer the button cannot switch it back on.
bool Button::isInteractable() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  for (const Transform* t = &transform(); t; t = t->parent()) {
    if (auto* g = t->gameObject().getComponent<CanvasGroup>(); g && g->isActiveAndEnabled() && !g->interactable) {
      return false;
    }
  }
  return true;
}

// True means the click was accepted, even when no binding had a living target or the button was
// destroyed on the way.
bool Button::click() {
  if (!isInteractable()) return false;
  Ref<Button> self = ref<Button>();
  // Copies: a binding may switch panels or load a scene.
  const auto bindings = onClick;
  for (const auto& b : bindings) {
    if (Component* c = b.target.get()) c->callOperation(b.op, b.arg.value_or(0));
  }
  // A binding may have destroyed this button, and listeners_ is a member, so it must not be read
  // before this check.
  if (!self) return true;
  // Iterating a copy lets a listener add or remove listeners. One removed during the loop still
  // runs this time; one added waits for the next click.
  const auto listeners = listeners_;
  for (const auto& [id, fn] : listeners) fn();
  return true;
}

// ---------------------------------------------------------------- pointer input

namespace {
// True means the pointer passes through the element to whatever lies behind it, because a group on
// it or above it has blocksRaycasts off.
bool blocked(const GameObject& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    if (auto* g = t->gameObject().getComponent<CanvasGroup>(); g && g->isActiveAndEnabled() && !g->blocksRaycasts) {
      return true;
    }
  }
  return false;
}

// Appends an object's graphics before its children's, so children are drawn over their parent and
// later siblings over earlier ones. An inactive object ends the walk for its whole subtree.
void collect(GameObject& o, const Canvas* canvas, std::vector<UiSystem::DrawItem>& out) {
  if (!o.activeInHierarchy()) return;
  if (auto* nested = o.getComponent<Canvas>(); nested && nested != canvas) return;  // drawn as its own canvas
  for (const auto& c : o.components()) {
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) out.push_back({canvas, g});
  }
  for (Transform* child : o.transform().children()) collect(child->gameObject(), canvas, out);
}
}  // namespace

std::vector<UiSystem::DrawItem> UiSystem::drawList() const {
  std::vector<Canvas*> canvases = world_.findObjectsOfType<Canvas>();
  // A stable sort keeps canvases with equal sortingOrder in the order the world returned them, so
  // they don't swap places through sorting.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<DrawItem> out;
  for (Canvas* c : canvases) {
    if (c->worldSpace) continue;
    GameObject& o = c->gameObject();
    // The canvas object's own graphics go in first, as the backdrop to its children; collect() is
    // only called for those children.
    for (const auto& comp : o.components()) {
      if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->enabled()) out.push_back({c, g});
    }
    for (Transform* child : o.transform().children()) collect(child->gameObject(), c, out);
  }
  return out;
}

std::vector<UiSystem::DrawItem> UiSystem::worldCanvasItems(const Canvas& c) const {
  std::vector<DrawItem> out;
  GameObject& o = c.gameObject();
  // The caller picks the canvas, so its active and enabled state is checked here.
  if (!o.activeInHierarchy() || !c.enabled()) return out;
  for (const auto& comp : o.components()) {
    if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->enabled()) out.push_back({&c, g});
  }
  for (Transform* child : o.transform().children()) collect(child->gameObject(), &c, out);
  return out;
}

// Walks the draw list from its end, so the first element that passes the checks is the topmost
// one.
GameObject* UiSystem::hitTest(Vec2 p) const {
  const auto items = drawList();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    Graphic* g = it->graphic;
    // drawList() does not look at the canvas's enabled flag, so it is checked here.
    if (!g->raycastTarget || !it->canvas->enabled()) continue;
    auto* rt = g->gameObject().getComponent<RectTransform>();
    if (!rt || !rt->screenRect().contains(p)) continue;
    if (blocked(g->gameObject())) continue;
    return &g->gameObject();
  }
  return nullptr;
}

// Lets a press on a label or icon reach the button around it. A button that is enabled but not
// interactable is still returned, so a greyed-out button does not pass its press on to a button
// further up.
Button* buttonFor(GameObject& element) {
  for (Transform* t = &element.transform(); t; t = t->parent()) {
    if (auto* b = t->gameObject().getComponent<Button>(); b && b->enabled()) return b;
  }
  return nullptr;
}

namespace {
// PointerHandler is not a Component, so the owning component is handed back as well: a Ref to it
// tells whether the handler still exists.
PointerHandler* handlerFor(GameObject& element, Component** owner) {
  for (Transform* t = &element.transform(); t; t = t->parent()) {
    for (const auto& c : t->gameObject().components()) {
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->isActiveAndEnabled()) {
        *owner = c.get();
        return h;
      }
    }
  }
  return nullptr;
}
}  // namespace

void UiSystem::pointerDown(int id, Vec2 pos) {
  Press press;
  if (GameObject* hit = hitTest(pos)) {
    press.target = hit->ref();
    Component* owner = nullptr;
    if (PointerHandler* h = handlerFor(*hit, &owner)) {
      press.handler = h;
      press.handlerRef = owner->ref<Component>();
      h->onPointerDown(id, pos);
    }
    // A handler and a button can both take the same press; neither excludes the other here.
    if (Button* b = buttonFor(*hit); b && b->isInteractable()) {
      b->pressed_ = true;
      press.button = b->ref<Button>();
    }
  }
  press.downAt = pos;
  // Stored even when nothing was hit, since pointerMove may later hand this pointer to a control
  // that appears under it. An earlier press with the same id is replaced.
  presses_[id] = std::move(press);
}

void UiSystem::pointerMove(int id, Vec2 pos) {
  auto it = presses_.find(id);
  if (it == presses_.end()) return;
  Press& press = it->second;
  // handler is a raw pointer and may only be used while handlerRef is alive. If the handler is
  // destroyed mid-press, the pointer is treated as unclaimed again below.
  if (press.handlerRef) {
    press.handler->onPointerDrag(id, pos);
    return;
  }
  if (press.button) return;  // a press on a button stays the button's
  // A finger that went down where nothing took it (the stick hidden then) is
  // taken up by a control that is now under it and asks for such fingers.
  GameObject* hit = hitTest(pos);
  Component* owner = nullptr;
  PointerHandler* h = hit ? handlerFor(*hit, &owner) : nullptr;
  if (!h || !h->takesHeldPointers()) return;
  press.target = hit->ref();
  press.handler = h;
  press.handlerRef = owner->ref<Component>();
  // The handler sees its touch begin at the present position, not at downAt; later moves reach it
  // as drags.
  h->onPointerDown(id, pos);
}

void UiSystem::pointerUp(int id, Vec2 pos) {
  auto it = presses_.find(id);
  if (it == presses_.end()) return;
  // The press is taken out of the map before any callback runs, so a handler or click that changes
  // presses_ cannot invalidate it.
  Press press = std::move(it->second);
  presses_.erase(it);
  if (press.handlerRef) press.handler->onPointerUp(id, pos);
  if (Button* b = press.button.get()) {
    // Cleared before the click and whether or not one follows, since a click may destroy the
    // button.
    b->pressed_ = false;
    GameObject* hit = hitTest(pos);
    // Compares buttons, not elements: going down on the label and up on the background of one
    // button still clicks.
    if (hit && buttonFor(*hit) == b) {
      b->click();
    } else if (glm::distance(pos, press.downAt) <= kClickSlop && b->gameObject().activeInHierarchy() &&
               b->isInteractable()) {
      // The button moved out from under a pointer that stayed put (a panel
      // sliding in, a layout making room for a banner): the press was still
      // meant for it. It must still be uncovered where it is now.
      auto* rt = b->gameObject().getComponent<RectTransform>();
      GameObject* now = rt ? hitTest(rt->screenRect().center()) : nullptr;
      if (now && buttonFor(*now) == b) b->click();
    }
  }
}

// True means the press was delivered, not that a button clicked: a button that is not interactable
// is hit but stays silent. For an element with no button around it, a hit on anything at its
// centre counts.
bool UiSystem::tap(GameObject& element) {
  auto* rt = element.getComponent<RectTransform>();
  if (!rt) return false;
  const Vec2 c = rt->screenRect().center();
  GameObject* hit = hitTest(c);
  if (!hit) return false;
  Button* want = buttonFor(element);
  if (want && buttonFor(*hit) != want) return false;  // covered by something else
  // Both calls must use the same id, as pointerUp finds the press by it.
  const int id = 1000;
  pointerDown(id, c);
  pointerUp(id, c);
  return true;
}

// ---------------------------------------------------------------- reflection

void RectTransform::reflect(Reflector<RectTransform>& r) {
  r.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta);
}

void Canvas::reflect(Reflector<Canvas>& r) {
  r.field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("sortingOrder", &Canvas::sortingOrder)
      .field("worldSpace", &Canvas::worldSpace)
      .field("worldSize", &Canvas::worldSize);
}

void CanvasGroup::reflect(Reflector<CanvasGroup>& r) {
  // hitTest and Button::isInteractable consult the two flags and not alpha, so fading a group does
  // not by itself stop it from taking presses.
  r.field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .field("alpha", &CanvasGroup::alpha);
}

void Image::reflect(Reflector<Image>& r) {
  r.field("color", &Image::color)
      .field("raycastTarget", &Image::raycastTarget)
      .field("sprite", &Image::sprite)
      .field("filled", &Image::filled)
      .field("fillMethod", &Image::fillMethod)
      .field("fillAmount", &Image::fillAmount_)
      .field("sliced", &Image::sliced)
      .field("preserveAspect", &Image::preserveAspect);
}

void Text::reflect(Reflector<Text>& r) {
  r.field("color", &Text::color)
      .field("raycastTarget", &Text::raycastTarget)
      .field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("bold", &Text::bold)
      .field("alignment", &Text::alignment)
      .field("vAlignment", &Text::vAlignment)
      .field("wrap", &Text::wrap)
      .field("outline", &Text::outline);
}

void Button::reflect(Reflector<Button>& r) {
  r.field("interactable", &Button::interactable)
      .field("onClick", &Button::onClick)
      .field("pressedTint", &Button::pressedTint)
      .field("disabledTint", &Button::disabledTint);
}

// Bindings look up their 'component' by registered type name, so a scene has to spell these
// strings exactly.
void registerUiComponents(TypeRegistry& types) {
  types.add<RectTransform>("RectTransform");
  types.add<Canvas>("Canvas");
  types.add<CanvasGroup>("CanvasGroup");
  types.add<Image>("Image");
  types.add<Text>("Text");
  types.add<Button>("Button");
  types.add<UiPanel>("UiPanel");
}

}  // namespace bt
