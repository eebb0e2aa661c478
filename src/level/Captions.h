#pragma once
// Captions: a short line at the bottom of the play view for each sound that
// matters ("Scorpion hissing, left", "Your kid is hurt"), so that nothing is
// told by sound alone. Shown while the preference "captions" is 1, whether or
// not the sound itself is on.
//
// The places that play such a sound call captions::say next to the play call.
// A line stays `holdSeconds` of game time and fades over its last
// `fadeSeconds`; at most kMaxLines show at once (a new one pushes out the one
// heard longest ago), and a sound heard again refreshes its own line, in its
// place (its direction too), instead of stacking a second one. A new line comes
// in at the bottom. The lines are not drawn while a panel is shown.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Graphics.h"

namespace bt {

class Captions : public Component {
 public:
  static constexpr std::size_t kMaxLines = 3;
  // The texts the lines are drawn in, top first; kMaxLines of them.
  std::vector<Ref<Text>> lines;
  float holdSeconds = 4.0f;
  float fadeSeconds = 1.0f;

  // Shows `words`, followed by ", <direction>" when `direction` is not empty.
  void show(std::string_view words, std::string_view direction);
  // The lines on screen now, top first, as drawn.
  [[nodiscard]] std::vector<std::string> shownLines() const;

  static void reflect(Reflector<Captions>& r);

 protected:
  void update() override;

 private:
  struct Line {
    std::string words;  // what a repeat is known by
    std::string text;   // as drawn, direction and all
    double shownAt = 0.0;
  };
  void draw();
  std::vector<Line> shown_;  // as drawn, top first
  std::vector<Vec2> opaque_;  // each line's text and outline alpha at full strength
};

namespace captions {

// Where `source` lies from a camera at `eye` looking along `forward`, on the
// ground plane: "ahead" within 45 degrees of the view, "behind" within 45 of its
// back, else "left" or "right". Empty when the source is within `near` metres of the eye.
[[nodiscard]] std::string_view direction(const Vec3& eye, const Vec3& forward, const Vec3& source, float near = 0.5f);

// Captions the sound at the first live Captions of `world` when the preference
// "captions" is 1; without a `from`, the line names no direction (the rabbit's
// own sounds), else the direction of `from` as the camera that draws the frame sees it.
void say(World& world, std::string_view words);
void say(World& world, std::string_view words, const Vec3& from);

// The creature a scene object is, as a caption names it ("Scorpion", "Chicken"),
// from the object's name; "Something" for a name it does not know.
[[nodiscard]] std::string_view creatureName(std::string_view objectName);

}  // namespace captions

}  // namespace bt
