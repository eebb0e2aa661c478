#pragma once
// Images and texts. What they look like is drawn by the renderer; here is the
// state the game sets and the tests read.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

namespace bt {

// A UI picture by asset name (assets/ui/<name>.png); empty draws a plain quad.
struct Sprite {
  std::string name;
  explicit operator bool() const { return !name.empty(); }
  friend bool operator==(const Sprite&, const Sprite&) = default;
  static FieldError fromScene(const nlohmann::json& v, Sprite& out, FieldReadContext& ctx);
};

class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;
};

class Image : public Graphic {
 public:
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial = 2 };
  Sprite sprite;
  bool filled = false;  // drawn partly, by fillAmount
  int fillMethod = 0;   // FillMethod
  bool sliced = false;  // 9-slice the sprite by its border
  bool preserveAspect = false;
  // The part of the sprite shown (left, top, width, height in 0..1, v down), turned
  // by uvTurn radians about its middle: the minimap is a turning window on its ground.
  Vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
  float uvTurn = 0.0f;

  float fillAmount() const { return fillAmount_ < 0.0f ? 0.0f : (fillAmount_ > 1.0f ? 1.0f : fillAmount_); }
  // Kept within 0..1, whatever the caller passes.
  void setFillAmount(float f);

  static void reflect(Reflector<Image>& r);

 private:
  float fillAmount_ = 1.0f;
  friend struct ImageFillField;
};

class Text : public Graphic {
 public:
  enum class Align { Left = 0, Center = 1, Right = 2 };
  enum class VAlign { Top = 0, Middle = 1, Bottom = 2 };
  std::string text;
  float fontSize = 28.0f;  // canvas units
  bool bold = false;
  int alignment = 1;   // Align
  int vAlignment = 1;  // VAlign
  bool wrap = true;
  // A ring of this colour round every glyph (alpha 0: none); text over the 3D scene
  // needs one to stay readable on whatever is behind it.
  Color outline{0.0f, 0.0f, 0.0f, 0.0f};

  static void reflect(Reflector<Text>& r);
};

}  // namespace bt
