#pragma once
// The rules every screen keeps, judged through the UI tree as it stands:
//   - a text's laid-out size (measured as the renderer lays it out) fits its
//     own rect, the box it sits in and the screen;
//   - no text under 12 px (fontSize x the canvas pixel scale), at 640 x 360
//     where it is smallest;
//   - a text's colour against what is drawn under it keeps a WCAG 2 contrast
//     of 4.5:1; over the 3D scene (or a box it shows through) its outline does;
//   - no two controls a pointer can reach overlap (one inside the other, as a
//     card's own button, is a part of it, not an overlap);
//   - every mark of the minimap lies wholly inside the map's frame;
//   - a panel's card is seen whole, not cut by the screen's edge.
// Each fault comes back as one readable line.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/ImageFile.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace bt::test::rules {

inline constexpr float kMinTextPixels = 12.0f;
inline constexpr float kMinContrast = 4.5f;

inline std::string str(const Rect& r) {
  std::ostringstream s;
  s << "[" << std::lround(r.x) << ", " << std::lround(r.y) << ", " << std::lround(r.w) << ", " << std::lround(r.h)
    << "]";
  return s.str();
}
inline std::string num(float v) {
  std::ostringstream s;
  s.precision(3);
  s << v;
  return s.str();
}

// How far apart two rects are (the larger axis gap); negative when they overlap.
inline float gap(const Rect& a, const Rect& b) {
  return std::max({b.x - (a.x + a.w), a.x - (b.x + b.w), b.y - (a.y + a.h), a.y - (b.y + b.h)});
}
inline bool within(const Rect& inner, const Rect& outer, float slack = 1.0f) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
         inner.y + inner.h <= outer.y + outer.h + slack;
}

// WCAG 2 relative luminance and contrast ratio.
inline float luminance(Vec3 c) {
  auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.x) + 0.7152f * lin(c.y) + 0.0722f * lin(c.z);
}
inline float contrast(Vec3 a, Vec3 b) {
  const float la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

inline float groupAlpha(const GameObject& o) {
  float a = 1.0f;
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    if (auto* g = t->gameObject().getComponent<CanvasGroup>(); g && g->isActiveAndEnabled()) a *= g->alpha;
  }
  return a;
}
inline bool isUnder(const GameObject& o, const GameObject* root) {
  if (!root) return true;
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    if (&t->gameObject() == root) return true;
  }
  return false;
}

// The UI sprites' pixels, to know what colour a sprite is where a text lies on it.
class SpritePixels {
 public:
  explicit SpritePixels(std::filesystem::path assets) : assets_(std::move(assets)) {}
  // The sprite's colour (straight alpha) around (u, v), 0..1 across and down; white for no sprite.
  Vec4 at(const std::string& name, Vec2 uv) {
    if (name.empty()) return Vec4(1.0f);
    const auto& img = image(name);
    if (!img || img->width <= 0 || img->height <= 0) return Vec4(1.0f);
    const int cx = std::clamp(int(uv.x * float(img->width)), 0, img->width - 1);
    const int cy = std::clamp(int(uv.y * float(img->height)), 0, img->height - 1);
    Vec4 sum(0.0f);
    int n = 0;
    for (int y = std::max(0, cy - 1); y <= std::min(img->height - 1, cy + 1); ++y) {
      for (int x = std::max(0, cx - 1); x <= std::min(img->width - 1, cx + 1); ++x) {
        const std::uint8_t* p = &img->rgba[std::size_t(y * img->width + x) * 4];
        const float a = float(p[3]) / 255.0f;
        sum += Vec4(float(p[0]) / 255.0f * a, float(p[1]) / 255.0f * a, float(p[2]) / 255.0f * a, a);
        ++n;
      }
    }
    sum /= float(n);
    return sum.w > 0.0f ? Vec4(Vec3(sum) / sum.w, sum.w) : Vec4(0.0f);
  }

  // As `at`, for a point of a 9-sliced image drawn over `r`: its borders keep their pixel size (times
  // `sliceScale`, shrunk evenly where the rect is too small), as the renderer draws them.
  Vec4 atSliced(const std::string& name, const Rect& r, Vec2 p, float sliceScale) {
    const auto& img = image(name);
    const Vec4 border = slice(name);
    if (!img || img->width <= 0 || border == Vec4(0.0f)) return at(name, {(p.x - r.x) / r.w, (p.y - r.y) / r.h});
    const Vec2 tex(float(img->width), float(img->height));
    const Vec2 b0(border.x, border.y), b1(border.z, border.w);
    Vec2 s0 = b0 * sliceScale, s1 = b1 * sliceScale;
    const Vec2 size(r.w, r.h), d(p.x - r.x, p.y - r.y);
    Vec2 uv;
    for (int axis = 0; axis < 2; ++axis) {
      const float total = s0[axis] + s1[axis];
      if (total > size[axis] && total > 0.0f) {
        s0[axis] *= size[axis] / total;
        s1[axis] *= size[axis] / total;
      }
      float px;  // in the sprite's pixels
      if (d[axis] < s0[axis]) {
        px = d[axis] / s0[axis] * b0[axis];
      } else if (d[axis] > size[axis] - s1[axis]) {
        px = tex[axis] - (size[axis] - d[axis]) / s1[axis] * b1[axis];
      } else {
        const float middle = size[axis] - s0[axis] - s1[axis];
        px = b0[axis] + (middle > 0.0f ? (d[axis] - s0[axis]) / middle : 0.5f) * (tex[axis] - b0[axis] - b1[axis]);
      }
      uv[axis] = px / tex[axis];
    }
    return at(name, uv);
  }

 private:
  const std::optional<ImageData>& image(const std::string& name) {
    auto it = cache_.find(name);
    if (it == cache_.end()) it = cache_.emplace(name, loadImageFile((assets_ / "ui" / (name + ".png")).string())).first;
    return it->second;
  }
  // The sprite's 9-slice border (left, top, right, bottom) in its pixels, from the sprite sheet's index.
  Vec4 slice(const std::string& name) {
    if (!slicesRead_) {
      slicesRead_ = true;
      std::ifstream in(assets_ / "ui" / "ui.json");
      const auto index = nlohmann::json::parse(in, nullptr, false);
      if (index.is_object() && index.contains("sprites")) {
        for (const auto& [key, sprite] : index["sprites"].items()) {
          const auto b = sprite.value("slice", nlohmann::json::array());
          if (b.is_array() && b.size() == 4) slices_[key] = Vec4(b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>());
        }
      }
    }
    auto it = slices_.find(name);
    return it == slices_.end() ? Vec4(0.0f) : it->second;
  }

  std::filesystem::path assets_;
  std::map<std::string, std::optional<ImageData>> cache_;
  std::map<std::string, Vec4> slices_;
  bool slicesRead_ = false;
};

struct Context {
  std::string where;  // "screen at WxH", the start of every line
  Vec2 screen;
  FontLibrary* fonts;
  SpritePixels* sprites;
};

// The box a text sits in: its nearest parent that draws an image, holds the
// text's rect (a caption set beside its icon belongs to the box round both)
// and is not the whole screen.
inline std::optional<Rect> boxOf(const GameObject& o, const Rect& rect, Vec2 screen) {
  for (const Transform* t = o.transform().parent(); t; t = t->parent()) {
    const GameObject& p = t->gameObject();
    if (p.getComponent<Canvas>()) return std::nullopt;
    auto* img = p.getComponent<Image>();
    auto* rt = p.getComponent<RectTransform>();
    if (!img || !img->enabled() || !rt) continue;
    const Rect r = rt->screenRect();
    if (r.w >= screen.x - 1.0f && r.h >= screen.y - 1.0f) continue;
    if (within(rect, r)) return r;
  }
  return std::nullopt;
}

// Where the renderer puts the text's lines inside its rect.
inline Rect laidOut(const Text& t, const Rect& r, FontLibrary& fonts, float pixelSize) {
  TextStyle style;
  style.pixelSize = pixelSize;
  style.bold = t.bold;
  style.wrapWidth = t.wrap ? r.w : 0.0f;
  const glm::vec2 size = fonts.measure(t.text, style);
  const float x = t.alignment == 0 ? r.x : t.alignment == 2 ? r.x + r.w - size.x : r.x + (r.w - size.x) * 0.5f;
  const float y = t.vAlignment == 0 ? r.y : t.vAlignment == 2 ? r.y + r.h - size.y : r.y + (r.h - size.y) * 0.5f;
  return {x, y, size.x, size.y};
}

// The colour under a point, from the images drawn before `upTo` (alpha-composited);
// the alpha left over is how much of the 3D scene shows through.
inline Vec4 backdrop(const std::vector<UiSystem::DrawItem>& items, std::size_t upTo, Vec2 p, SpritePixels& sprites) {
  Vec3 rgb(0.0f);
  float a = 0.0f;
  for (std::size_t i = 0; i < upTo; ++i) {
    auto* img = dynamic_cast<Image*>(items[i].graphic);
    if (!img || !items[i].canvas->enabled()) continue;
    if (img->filled && img->fillAmount() < 0.999f) continue;  // a bar, drawn in part
    auto* rt = img->gameObject().getComponent<RectTransform>();
    if (!rt) continue;
    const Rect r = rt->screenRect();
    if (!r.contains(p) || r.w <= 0 || r.h <= 0) continue;
    Vec4 c = img->color.vec();
    if (auto* b = img->gameObject().getComponent<Button>(); b && !b->isInteractable()) c *= b->disabledTint.vec();
    c *= img->sliced ? sprites.atSliced(img->sprite.name, r, p, rt->pixelScale() * 0.5f)
                     : sprites.at(img->sprite.name, {(p.x - r.x) / r.w, (p.y - r.y) / r.h});
    c.w *= groupAlpha(img->gameObject());
    rgb = Vec3(c) * c.w + rgb * (1.0f - c.w);
    a = c.w + a * (1.0f - c.w);
  }
  return {rgb, a};
}

// Whether the object is the label of a button that cannot be pressed now: a text filling the button.
inline bool offControlLabel(GameObject& o) {
  Transform* parent = o.transform().parent();
  auto* b = parent ? parent->gameObject().getComponent<Button>() : nullptr;
  auto* rt = o.getComponent<RectTransform>();
  auto* brt = parent ? parent->gameObject().getComponent<RectTransform>() : nullptr;
  if (!b || b->isInteractable() || !rt || !brt) return false;
  const Rect r = rt->screenRect(), br = brt->screenRect();
  return std::abs(r.x - br.x) < 1.0f && std::abs(r.y - br.y) < 1.0f && std::abs(r.w - br.w) < 1.0f &&
         std::abs(r.h - br.h) < 1.0f;
}

// Texts of the screen (those under `root` when given).
inline std::vector<std::string> textFaults(const Context& cx, UiSystem& ui, const GameObject* root) {
  std::vector<std::string> out;
  const auto items = ui.drawList();
  const Rect whole{0, 0, cx.screen.x, cx.screen.y};
  const bool smallest = cx.screen.x <= 640.5f && cx.screen.y <= 360.5f;
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto* t = dynamic_cast<Text*>(items[i].graphic);
    if (!t || t->text.empty() || !items[i].canvas->enabled() || !isUnder(t->gameObject(), root)) continue;
    const float alpha = t->color.a * groupAlpha(t->gameObject());
    if (alpha <= 0.0f) continue;
    auto* rt = t->gameObject().getComponent<RectTransform>();
    if (!rt) continue;
    const Rect r = rt->screenRect();
    const float px = ui.textPixelSize(*t);
    const std::string who = cx.where + ": \"" + t->text.substr(0, 40) + "\" (" + t->gameObject().name() + ")";
    if (smallest && px < kMinTextPixels - 0.01f) out.push_back(who + " is " + num(px) + " px tall, under " + num(kMinTextPixels));
    const Rect box = laidOut(*t, r, *cx.fonts, px);
    if (box.w > r.w + 1.0f || box.h > r.h + 1.0f) {
      out.push_back(who + " needs " + num(box.w) + " x " + num(box.h) + " px, its rect " + str(r) + " gives " +
                    num(r.w) + " x " + num(r.h));
    }
    if (auto panel = boxOf(t->gameObject(), r, cx.screen); panel && !within(box, *panel)) {
      out.push_back(who + " laid out at " + str(box) + " leaves its box " + str(*panel));
    }
    if (!within(box, whole)) out.push_back(who + " laid out at " + str(box) + " leaves the screen");

    // Contrast: the worst of a few points along the text's middle. The label of a control that is switched
    // off (Privacy before the form can be reached, Submit before a star) is meant to read as off, and is left out.
    if (offControlLabel(t->gameObject())) continue;
    const Vec3 colour = Vec3(t->color.vec());
    const Vec4 outline = t->outline.vec();
    const bool outlined = outline.w >= 0.5f;
    const float withOutline = outlined ? contrast(colour, Vec3(outline)) : 0.0f;
    float worst = 1e9f;
    bool overScene = false;
    for (float f : {0.2f, 0.5f, 0.8f}) {
      const Vec2 p{box.x + box.w * f, box.y + box.h * 0.5f};
      const Vec4 under = backdrop(items, i, p, *cx.sprites);
      if (under.w < 0.95f) {
        overScene = true;
        continue;
      }
      const Vec3 drawn = colour * alpha + Vec3(under) * (1.0f - alpha);
      worst = std::min(worst, contrast(drawn, Vec3(under)));
    }
    if (overScene && withOutline < kMinContrast) {
      out.push_back(who + " lies over the 3D scene " +
                    (outlined ? "with an outline of contrast " + num(withOutline) : std::string("without an outline")));
    } else if (!overScene && worst < kMinContrast && withOutline < kMinContrast) {
      out.push_back(who + " has contrast " + num(worst) + ":1 against what is under it");
    }
  }
  return out;
}

// Texts of the settings card and its options and controls pages that the largest text size left at
// their own size: each must grow at least to the middle size where the card has no room for more.
inline std::vector<std::string> textSizeFaults(const Context& cx, UiSystem& ui, const GameObject* root, float scale) {
  std::vector<std::string> out;
  auto onSizedCard = [](const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent()) {
      const std::string& n = t->gameObject().name();
      if (n == "OptionsCard" || n == "ControlsCard" || n == "SettingCanvasCard" || n == "SettingBoxCard") return true;
    }
    return false;
  };
  for (const auto& item : ui.drawList()) {
    auto* t = dynamic_cast<Text*>(item.graphic);
    if (!t || t->text.empty() || !item.canvas->enabled() || !isUnder(t->gameObject(), root)) continue;
    if (!onSizedCard(t->gameObject())) continue;
    auto* rt = t->gameObject().getComponent<RectTransform>();
    const float own = t->fontSize * rt->pixelScale();
    const float least = own * std::min(scale, 1.25f);
    const float drawn = ui.textPixelSize(*t);
    if (drawn < least - 0.01f) {
      out.push_back(cx.where + ": \"" + t->text + "\" is drawn at " + num(drawn) + " px, under " + num(least));
    }
  }
  return out;
}

// Images of the screen's panel (those under `root`) that the screen cuts: a card is seen whole. A layer that
// covers the whole screen (the dim behind a card) is left out.
inline std::vector<std::string> cutFaults(const Context& cx, UiSystem& ui, const GameObject* root) {
  std::vector<std::string> out;
  if (!root) return out;
  const Rect whole{0, 0, cx.screen.x, cx.screen.y};
  for (const auto& item : ui.drawList()) {
    auto* img = dynamic_cast<Image*>(item.graphic);
    if (!img || !item.canvas->enabled() || img->color.a <= 0.0f || !isUnder(img->gameObject(), root)) continue;
    auto* rt = img->gameObject().getComponent<RectTransform>();
    if (!rt) continue;
    const Rect r = rt->screenRect();
    if (r.x <= 0.5f && r.y <= 0.5f && r.x + r.w >= whole.w - 0.5f && r.y + r.h >= whole.h - 0.5f) continue;
    if (!within(r, whole)) out.push_back(cx.where + ": " + img->gameObject().name() + " " + str(r) + " is cut by the screen");
  }
  return out;
}

// Controls a pointer can reach that overlap one another.
inline std::vector<std::string> overlapFaults(const Context& cx, UiSystem& ui) {
  std::vector<std::string> out;
  std::vector<UiSystem::ShownControl> reachable;
  for (auto& c : ui.shownControls()) {
    if (!c.covered) reachable.push_back(c);
  }
  for (std::size_t i = 0; i < reachable.size(); ++i) {
    for (std::size_t j = i + 1; j < reachable.size(); ++j) {
      const Rect &a = reachable[i].rect, &b = reachable[j].rect;
      if (gap(a, b) >= 0.0f || within(a, b, 0.5f) || within(b, a, 0.5f)) continue;
      out.push_back(cx.where + ": " + reachable[i].name + " " + str(a) + " overlaps " + reachable[j].name + " " +
                    str(b) + " by " + num(-gap(a, b)) + " px");
    }
  }
  return out;
}

// Marks drawn on the minimap (the shown images below `map`) that leave its frame.
inline std::vector<std::string> minimapFaults(const Context& cx, const GameObject& map) {
  std::vector<std::string> out;
  if (!map.activeInHierarchy()) return out;
  const Rect frame = map.getComponent<RectTransform>()->screenRect();
  auto walk = [&](auto& self, const GameObject& o) -> void {
    for (Transform* child : o.transform().children()) {
      const GameObject& c = child->gameObject();
      if (!c.activeInHierarchy()) continue;
      auto* img = c.getComponent<Image>();
      auto* rt = c.getComponent<RectTransform>();
      if (img && img->enabled() && img->color.a > 0.0f && rt && !within(rt->screenRect(), frame, 0.5f)) {
        out.push_back(cx.where + ": map mark " + c.name() + " " + str(rt->screenRect()) + " leaves the map's frame " +
                      str(frame));
      }
      self(self, c);
    }
  };
  walk(walk, map);
  return out;
}

}  // namespace bt::test::rules
