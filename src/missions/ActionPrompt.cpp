/*
 * Keeps a HUD label beside a piece of food in the world. offer stores the food and switches the
 * component's object on; each late update then sizes the label to its words, projects the food's
 * top and foot through the current camera, and lets promptRect choose the spot. A view that fails
 * hides only the label's object, while withdraw forgets the food and switches off the component's
 * own object.
 */
#include "missions/ActionPrompt.h"

#include <algorithm>

#include "level/DeviceWording.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace bt {

std::optional<Rect> promptRect(Vec2 top, Vec2 foot, Vec2 size, const Rect& area, float gap, float margin) {
  auto inside = [&](Vec2 p) { return area.contains(p); };
  if (!inside(top) && !inside(foot)) return std::nullopt;
  // A label wider than the area makes right smaller than left; std::max below then pins it to the
  // left margin, as std::clamp needs ordered bounds.
  const float left = area.x + margin, right = area.x + area.w - margin - size.x;
  Rect r{std::clamp(top.x - size.x * 0.5f, left, std::max(left, right)), 0.0f, size.x, size.y};
  // Above the food's top; where the screen's top edge leaves no room, under its foot, so it never lies on the food.
  const float over = std::min(top.y, foot.y) - gap - size.y;
  // With the area at y 0, gap 14, margin 12 and a label 40 high, a top at 100 gives 46; a top at
  // 50 gives -4, so a foot at 90 puts the label at 104.
  r.y = over >= area.y + margin ? over : std::max(top.y, foot.y) + gap;
  r.y = std::min(r.y, area.y + area.h - margin - size.y);
  return r;
}

void ActionPrompt::reflect(Reflector<ActionPrompt>& r) {
  r.field("label", &ActionPrompt::label)
      .field("text", &ActionPrompt::text)
      .field("eatKeys", &ActionPrompt::eatKeys)
      .field("eatPad", &ActionPrompt::eatPad)
      .field("eatTouch", &ActionPrompt::eatTouch)
      .field("drinkKeys", &ActionPrompt::drinkKeys)
      .field("drinkPad", &ActionPrompt::drinkPad)
      .field("drinkTouch", &ActionPrompt::drinkTouch)
      .field("gap", &ActionPrompt::gap)
      .field("margin", &ActionPrompt::margin)
      .field("charWidth", &ActionPrompt::charWidth)
      .field("padding", &ActionPrompt::padding);
}

void ActionPrompt::offer(const Transform& food, float height, bool drinking) {
  food_ = food.ref();
  height_ = height;
  drinking_ = drinking;
  gameObject().setActive(true);
  // Placed at once, so the frame that offers the food already shows where.
  place();
}

void ActionPrompt::withdraw(const Transform& food) {
  // Checkpoints can share one prompt, so a late withdrawal must not hide food offered since by
  // another.
  if (food_.get() != &food) return;
  food_ = {};
  gameObject().setActive(false);
}

void ActionPrompt::lateUpdate() { place(); }

void ActionPrompt::place() {
  RectTransform* rt = label.get();
  if (!rt) return;
  GameObject& shown = rt->gameObject();
  const Transform* food = food_.get();
  const Camera* camera = Camera::current(world());
  const Canvas* canvas = nullptr;
  for (const Transform* t = &rt->transform(); t && !canvas; t = t->parent()) {
    canvas = t->gameObject().getComponent<Canvas>();
  }
  if (!food || !food->gameObject().activeInHierarchy() || !camera || !canvas) {
    shown.setActive(false);
    return;
  }
  if (Text* words = text.get()) {
    words->text = drinking_ ? wordFor(world(), drinkKeys, drinkPad, drinkTouch)
                            : wordFor(world(), eatKeys, eatPad, eatTouch);
    // Counts UTF-8 characters by skipping continuation bytes, so an accented letter stored in two
    // bytes adds one width, not two.
    const auto characters = std::count_if(words->text.begin(), words->text.end(),
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    // Wide enough for the words at the player's text size too.
    const auto* ui = world().service<UiSystem>();
    const float scale = ui ? ui->textScale() : 1.0f;
    rt->sizeDelta.x = float(characters) * words->fontSize * scale * charWidth + 2.0f * padding;
  }
  const auto* screen = world().service<ScreenInfo>();
  const Vec2 pixels = screen ? screen->size : Vec2(1280.0f, 720.0f);
  // The projection the renderer draws this camera with.
  const Mat4 viewProj = camera->view().viewProjection(pixels.x / std::max(pixels.y, 1.0f));
  const float k = canvas->scaleFactor();
  bool behind = false;
  auto onCanvas = [&](const Vec3& p) {
    const Vec4 clip = viewProj * Vec4(p, 1.0f);
    // A point at or behind the near plane has no usable projection; the floor on w only keeps the
    // division finite, and the result is dropped.
    if (clip.w <= camera->nearClipPlane) behind = true;
    const Vec2 ndc = Vec2(clip) / std::max(clip.w, 1e-6f);
    // Clip space has y up and the canvas y down, hence the flip; dividing by k turns pixels into
    // canvas units.
    return Vec2((ndc.x + 1.0f) * 0.5f * pixels.x / k, (1.0f - ndc.y) * 0.5f * pixels.y / k);
  };
  const Vec3 foot = food->position();
  const Vec2 topAt = onCanvas(foot + Vec3(0.0f, height_, 0.0f));
  const Vec2 footAt = onCanvas(foot);
  const auto r = behind ? std::nullopt : promptRect(topAt, footAt, rt->sizeDelta, canvas->area(), gap, margin);
  shown.setActive(r.has_value());
  if (!r) return;
  rt->anchorMin = rt->anchorMax = Vec2(0.0f);
  rt->pivot = Vec2(0.0f);
  rt->anchoredPosition = Vec2(r->x, r->y);
}

}  // namespace bt
