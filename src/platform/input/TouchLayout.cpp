/*
 * Resizes, fades and mirrors the touch controls to match the input kit's settings. At start it
 * records how the scene placed each element, and from then on it compares the settings every
 * update and reapplies them when one differs. Each pass computes from the recorded placement, not
 * from the current one, so repeated changes don't build up and switching back restores the scene's
 * layout. A separate helper swaps the side words in hint texts.
 */
#include "platform/input/TouchLayout.h"

#include <cctype>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Graphics.h"

namespace bt {

namespace {
// Reflects left to right and leaves y alone. The anchors trade places so that min stays below max:
// 0 to 0.4 becomes 0.6 to 1. An offset of 150 from the left edge becomes -150 from the right.
void mirror(RectTransform& rt, const Vec2& anchorMin, const Vec2& anchorMax, const Vec2& pivot, const Vec2& pos,
            bool flip) {
  rt.anchorMin = flip ? Vec2{1.0f - anchorMax.x, anchorMin.y} : anchorMin;
  rt.anchorMax = flip ? Vec2{1.0f - anchorMin.x, anchorMax.y} : anchorMax;
  rt.pivot = flip ? Vec2{1.0f - pivot.x, pivot.y} : pivot;
  rt.anchoredPosition = flip ? Vec2{-pos.x, pos.y} : pos;
}

Image* imageOf(RectTransform* rt) { return rt ? rt->gameObject().getComponent<Image>() : nullptr; }
}  // namespace

std::string leftHandedWords(std::string_view text) {
  constexpr std::pair<std::string_view, std::string_view> kSwaps[] = {
      {"right", "left"}, {"left", "right"}, {"Right", "Left"}, {"Left", "Right"}};
  // The cast matters because std::isalnum is undefined for negative char values.
  auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool swapped = false;
    // A match must start and end at a word boundary: "right" in "upright" or "rights" stays as it
    // is.
    if (i == 0 || !wordChar(text[i - 1])) {
      for (const auto& [from, to] : kSwaps) {
        const std::size_t end = i + from.size();
        if (text.substr(i, from.size()) == from && (end == text.size() || !wordChar(text[end]))) {
          out += to;
          // Skips past the whole source word, so a word just swapped is never swapped back.
          i = end;
          swapped = true;
          break;
        }
      }
    }
    if (!swapped) out += text[i++];
  }
  return out;
}

void TouchLayout::reflect(Reflector<TouchLayout>& r) {
  r.field("mirrored", &TouchLayout::mirrored).field("stick", &TouchLayout::stick);
}

void TouchLayout::start() {
  for (const Ref<RectTransform>& m : mirrored) {
    const RectTransform* rt = m.get();
    // An empty reference still gets an entry, because apply() pairs the two lists by index.
    placed_.push_back(rt ? Placed{rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition} : Placed{});
  }
  if (Joystick* j = stick.get()) {
    stickPlaced_.radius = j->radius;
    if (RectTransform* b = j->base.get()) {
      stickPlaced_.baseSize = b->sizeDelta;
      stickPlaced_.base = {b->anchorMin, b->anchorMax, b->pivot, b->anchoredPosition};  // as the scene placed it
      if (Image* img = imageOf(b)) stickPlaced_.baseAlpha = img->color.a;
    }
    if (RectTransform* k = j->knob.get()) {
      stickPlaced_.knobSize = k->sizeDelta;
      if (Image* img = imageOf(k)) stickPlaced_.knobAlpha = img->color.a;
    }
  }
  // Must be set before update(), which does nothing until the scene's placement is recorded.
  // Calling update() here applies the player's settings at once.
  recorded_ = true;
  update();
}

void TouchLayout::update() {
  const auto* kit = world().service<InputKit>();
  if (!kit || !recorded_) return;
  const InputKitSettings& s = kit->settings();
  // The cached values start at the scene's own layout (1, 1, right-handed), so default settings
  // leave the elements untouched.
  if (s.stickScale == scale_ && s.stickOpacity == opacity_ && s.leftHanded == leftHanded_) return;
  apply(s.stickScale, s.stickOpacity, s.leftHanded);
}

void TouchLayout::apply(float scale, float opacity, bool leftHanded) {
  scale_ = scale;
  opacity_ = opacity;
  leftHanded_ = leftHanded;
  for (std::size_t i = 0; i < mirrored.size() && i < placed_.size(); ++i) {
    if (RectTransform* rt = mirrored[i].get()) {
      const Placed& p = placed_[i];
      mirror(*rt, p.anchorMin, p.anchorMax, p.pivot, p.position, leftHanded);
    }
  }
  Joystick* j = stick.get();
  if (!j) return;
  // The radius grows with the ring, so a thumb at the same fraction of a larger ring gives the
  // same axis value.
  j->radius = stickPlaced_.radius * scale;
  if (RectTransform* b = j->base.get()) {
    const Placed& p = stickPlaced_.base;
    // A bigger ring stands further in from the corner, so it stays whole on the screen.
    const Vec2 rest = p.position * scale;
    mirror(*b, p.anchorMin, p.anchorMax, p.pivot, rest, leftHanded);
    // The stick returns its base to this position when the thumb lifts; without the call it would
    // go back to the old one.
    j->restAt(b->anchoredPosition);
    b->sizeDelta = stickPlaced_.baseSize * scale;
    if (Image* img = imageOf(b)) img->color.a = stickPlaced_.baseAlpha * opacity;
  }
  if (RectTransform* k = j->knob.get()) {
    k->sizeDelta = stickPlaced_.knobSize * scale;
    if (Image* img = imageOf(k)) img->color.a = stickPlaced_.knobAlpha * opacity;
  }
}

}  // namespace bt
