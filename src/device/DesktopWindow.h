#pragma once
// The desktop window: an SDL2 window with an OpenGL context, and raw input from SDL events.
//
// One per process, made on the main thread. The context is current on that thread for
// the window's lifetime; GlRenderer draws into it. Works on a real display, under Xvfb
// and with SDL_VIDEODRIVER=offscreen (EGL, no X server), where there is no vsync:
// pace the loop with FrameLimiter.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input/DeviceInput.h"

struct SDL_Window;
typedef struct _SDL_GameController SDL_GameController;

namespace bt {

struct DesktopWindowSettings {
  std::string title = "Burrowtide";
  int width = 1280;   // window size in screen coordinates
  int height = 720;
  bool resizable = true;
  bool fullscreen = false;
  bool highDpi = true;
  bool vsync = true;  // asked for; many drivers (offscreen, Xvfb) have none
  bool openGlEs = false;  // OpenGL ES 3.0 instead of OpenGL 3.3 core
  int depthBits = 24;
};

class DesktopWindow {
 public:
  // nullptr (logged with SDL's reason) when no window or GL context can be made.
  [[nodiscard]] static std::unique_ptr<DesktopWindow> create(const DesktopWindowSettings& settings = {});
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Reads every pending event into the snapshot (edges reset first). F11 toggles
  // fullscreen here, so every screen gets it without the game's help.
  const DeviceInput& pollEvents();
  [[nodiscard]] const DeviceInput& input() const { return input_; }

  // Shows the frame drawn since the last present.
  void present();
  // Makes this window's GL context current again (only needed with several windows).
  void makeCurrent();

  // Drawable size in pixels (larger than the window size on high-DPI screens).
  [[nodiscard]] glm::ivec2 drawableSize() const;
  [[nodiscard]] glm::ivec2 windowSize() const;
  void setSize(int width, int height);  // screen coordinates
  void setFullscreen(bool on);
  [[nodiscard]] bool fullscreen() const { return fullscreen_; }
  void setTitle(const std::string& title);
  // Hides the cursor and reports only motion (mouse look); input().mouseCaptured tells.
  void setRelativeMouse(bool on);
  [[nodiscard]] bool relativeMouse() const { return input_.mouseCaptured; }

  // Whether the screen is first of all a touch screen (a phone or tablet's
  // browser): the game then starts with its on-screen controls shown.
  [[nodiscard]] bool touchFirst() const;

  [[nodiscard]] bool isOpenGlEs() const { return es_; }
  [[nodiscard]] bool hasVsync() const { return vsync_; }
  [[nodiscard]] SDL_Window* sdlWindow() const { return window_; }

 private:
  DesktopWindow() = default;
  void handleKey(int scancode, bool down, bool repeat);
  glm::vec2 toPixels(float x, float y) const;
  void refreshSize();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool es_ = false;
  bool vsync_ = false;
  bool fullscreen_ = false;
  bool appHidden_ = false;  // minimised or hidden, until shown or restored
  DeviceInput input_;
  // Fingers lifted in the poll they touched down in: reported Began, then Ended next poll.
  std::vector<std::int64_t> liftedEarly_;
  std::unordered_map<int, SDL_GameController*> pads_;  // by joystick instance id
  std::int32_t activePad_ = -1;
};

}  // namespace bt
