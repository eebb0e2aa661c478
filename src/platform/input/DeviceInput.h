#pragma once
// One frame of raw input as the device saw it: keys, mouse, touches, gamepad, window.
//
// Filled by the device layer once per frame (DesktopWindow::pollEvents on the
// desktop); the input kit turns it into the game's axes and buttons. "Pressed" and
// "released" are edges within this frame; "held" is the state at the end of it.
// Positions are in output pixels (the renderer's UI space), origin top left.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace bt {

enum class Key : std::uint8_t {
  W, A, S, D, Q, E, R, F, J, N, M, P,
  Up, Down, Left, Right,
  Space, LeftShift, RightShift, LeftCtrl, Tab, Escape, Enter, Backspace,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  // The rest of the letters and modifiers came with remapping; appended, as bindings store these numbers.
  B, C, G, H, I, K, L, O, T, U, V, X, Y, Z, LeftAlt, RightCtrl,
  Count
};

enum class MouseButton : std::uint8_t { Left, Right, Middle, Count };

enum class GamepadButton : std::uint8_t {
  A, B, X, Y, LeftShoulder, RightShoulder, Start, Back,
  DPadUp, DPadDown, DPadLeft, DPadRight, LeftStick, RightStick,
  Count
};

enum class GamepadAxis : std::uint8_t {
  LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count
};

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended };

// Held state plus this frame's edges for a small set of buttons.
template <typename E>
struct ButtonSet {
  static constexpr std::size_t kCount = static_cast<std::size_t>(E::Count);
  std::array<bool, kCount> heldNow{};
  std::array<bool, kCount> pressedNow{};
  std::array<bool, kCount> releasedNow{};

  [[nodiscard]] bool held(E b) const { return heldNow[index(b)]; }
  [[nodiscard]] bool pressed(E b) const { return pressedNow[index(b)]; }
  [[nodiscard]] bool released(E b) const { return releasedNow[index(b)]; }

  void press(E b) {
    if (!heldNow[index(b)]) pressedNow[index(b)] = true;
    heldNow[index(b)] = true;
  }
  void release(E b) {
    if (heldNow[index(b)]) releasedNow[index(b)] = true;
    heldNow[index(b)] = false;
  }
  void beginFrame() {
    pressedNow.fill(false);
    releasedNow.fill(false);
  }
  void releaseAll() {
    for (std::size_t i = 0; i < kCount; ++i) release(static_cast<E>(i));
  }

 private:
  static std::size_t index(E b) { return static_cast<std::size_t>(b); }
};

struct Touch {
  std::int64_t id = 0;  // stable while the finger is down
  glm::vec2 position{0.0f};
  glm::vec2 delta{0.0f};  // movement this frame
  TouchPhase phase = TouchPhase::Began;
};

struct DeviceInput {
  ButtonSet<Key> keys;
  std::string text;  // typed this frame (UTF-8, as the system's text input composed it)

  glm::vec2 mousePosition{0.0f};
  glm::vec2 mouseDelta{0.0f};  // this frame; also filled in relative (look) mode
  ButtonSet<MouseButton> mouse;
  float wheel = 0.0f;          // notches this frame, positive away from the user
  bool mouseCaptured = false;  // held for looking: no cursor, clicks never land on UI

  // Fingers down this frame plus those lifted this frame (phase Ended, reported once).
  std::vector<Touch> touches;

  bool gamepadConnected = false;
  std::array<float, static_cast<std::size_t>(GamepadAxis::Count)> gamepadAxes{};  // sticks -1..1 (y up positive), triggers 0..1
  ButtonSet<GamepadButton> gamepad;

  bool focusLost = false;    // this frame
  bool focusGained = false;  // this frame
  // The window was minimised or hidden / shown or restored again this frame:
  // the app going to the background and coming back (focus alone is not that).
  bool appHidden = false;
  bool appShown = false;
  bool quitRequested = false;  // stays set once asked (window closed, SIGINT)
  glm::ivec2 windowSize{0};  // output pixels
  bool resized = false;      // this frame

  [[nodiscard]] float axis(GamepadAxis a) const {
    return gamepadAxes[static_cast<std::size_t>(a)];
  }
};

}  // namespace bt
