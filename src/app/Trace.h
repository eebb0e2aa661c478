#pragma once
// The trace: what the player saw, one JSON object per line, for bug reports
// and for tests that judge play in screen space.
//
// A line is written every kEvery frames and on the first frame of every scene:
//   t               game seconds since start (the sum of frame steps)
//   scene           the scene's name
//   level           the level being played, or null outside the game scene
//   player          the player's world position, or null
//   viewProj        the 16 floats (column-major) of the view-projection matrix
//                   the frame was drawn with, or null when no camera drew
//   viewport        [w, h] output pixels
//   pointerCaptured the mouse is held for looking
//   inputGated      the game holds the player's controls
//   panels          shown panels and dialogs: {"name", "rect", "buttons"},
//                   rect [x, y, w, h] in pixels from the top left, buttons
//                   the pressable ones as {"name", "rect"}
//   controls        every pressable control of every shown screen canvas,
//                   panel or not (HUD buttons, the touch stick, Privacy,
//                   Home, ...): {"name", "rect", "canvas", "covered",
//                   "interactable"}, in draw order; covered when something
//                   else takes a pointer at its centre, not interactable when
//                   greyed out
//   ads             shown ad overlays: {"name", "rect"}
//   touchControls   the on-screen controls are drawn (touch was the last device)
//   playerVisible   the camera sees the player's body centre (nothing of the
//                   level, no canopy and no unfaded foliage in between, not
//                   inside the body), or null without a player
//   captions        the caption lines on screen, top first ("Scorpion hissing, left")
//   family          the rabbit's family in the level that enemies can hurt, the player first:
//                   {"name", "stage", "health": [h, max]}; stage "grown" for
//                   the grown-ups, else "born", "young" or "nearly grown";
//                   empty outside the game scene
//   clock           the jungle's hour, 0 to 24, or null in a scene without one
//   weather         "clear", "mist" or "rain", or null with no clock
// Keep it small and stable: tests and people read it.

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace bt {

struct TraceRect {
  std::string name;
  std::array<float, 4> rect{};  // x, y, w, h
};

struct TracePanel {
  std::string name;
  std::array<float, 4> rect{};
  std::vector<TraceRect> buttons;
};

struct TraceControl {
  std::string name;
  std::array<float, 4> rect{};
  std::string canvas;
  bool covered = false;
  bool interactable = true;
};

// One of the played level's stars: what it asks and whether it is earned.
struct TraceObjective {
  std::string name;
  bool done = false;
};

struct TraceFamilyMember {
  std::string name;
  std::string stage;
  float health = 0.0f;
  float maxHealth = 0.0f;
};

struct TraceLine {
  double t = 0.0;
  std::string scene;
  std::optional<int> level;
  std::optional<glm::vec3> player;
  std::optional<glm::mat4> viewProj;
  glm::ivec2 viewport{0};
  bool pointerCaptured = false;
  bool inputGated = false;
  std::vector<TracePanel> panels;
  std::vector<TraceControl> controls;
  std::vector<TraceRect> ads;
  bool touchControls = false;
  std::optional<bool> playerVisible;
  std::vector<std::string> captions;
  std::optional<std::vector<TraceObjective>> objectives;  // null outside a story level
  std::vector<TraceFamilyMember> family;
  std::optional<float> clock;
  std::optional<std::string> weather;
};

[[nodiscard]] std::string traceJson(const TraceLine& line);

class TraceWriter {
 public:
  static constexpr long kEvery = 15;

  // Null (with a logged error) when the file can't be written.
  [[nodiscard]] static std::unique_ptr<TraceWriter> open(const std::filesystem::path& file);

  // Whether frame `frame` of scene `scene` is one to write.
  [[nodiscard]] bool due(long frame, const std::string& scene) const;
  void write(long frame, const TraceLine& line);

 private:
  std::ofstream out_;
  std::string lastScene_;
  bool wroteAny_ = false;
};

}  // namespace bt
