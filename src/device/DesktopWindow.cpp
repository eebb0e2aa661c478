/*
 * Opens an SDL window with an OpenGL context and turns SDL's event queue into one input snapshot
 * per frame. create() either returns a window whose context is current or returns null; after that
 * the loop calls pollEvents(), which clears the last frame's edges and deltas, drains the queue
 * into input_ and hands out a reference to that same snapshot. The helpers in the unnamed
 * namespace translate SDL's codes, and a code with no counterpart is dropped. Mouse and finger
 * positions are both converted to drawable pixels on the way in, so they can be compared with the
 * size drawn at.
 */
#include "device/DesktopWindow.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"

namespace bt {

namespace {

// Works on scancodes, which name a key by its place and not by the letter printed on it: on a
// French keyboard the key labelled Z gives Key::W. A key with no counterpart gives nullopt, and
// handleKey() then ignores it.
std::optional<Key> keyFor(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_W: return Key::W;
    case SDL_SCANCODE_A: return Key::A;
    case SDL_SCANCODE_S: return Key::S;
    case SDL_SCANCODE_D: return Key::D;
    case SDL_SCANCODE_Q: return Key::Q;
    case SDL_SCANCODE_E: return Key::E;
    case SDL_SCANCODE_R: return Key::R;
    case SDL_SCANCODE_F: return Key::F;
    case SDL_SCANCODE_J: return Key::J;
    case SDL_SCANCODE_N: return Key::N;
    case SDL_SCANCODE_M: return Key::M;
    case SDL_SCANCODE_P: return Key::P;
    case SDL_SCANCODE_B: return Key::B;
    case SDL_SCANCODE_C: return Key::C;
    case SDL_SCANCODE_G: return Key::G;
    case SDL_SCANCODE_H: return Key::H;
    case SDL_SCANCODE_I: return Key::I;
    case SDL_SCANCODE_K: return Key::K;
    case SDL_SCANCODE_L: return Key::L;
    case SDL_SCANCODE_O: return Key::O;
    case SDL_SCANCODE_T: return Key::T;
    case SDL_SCANCODE_U: return Key::U;
    case SDL_SCANCODE_V: return Key::V;
    case SDL_SCANCODE_X: return Key::X;
    case SDL_SCANCODE_Y: return Key::Y;
    case SDL_SCANCODE_Z: return Key::Z;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    default: break;
  }
  // SDL numbers 1 to 9 in a row and puts 0 after 9, so 0 has its own line below. The sum needs Key
  // to list Num1 to Num9 in the same unbroken order: the key 4 is three past SDL_SCANCODE_1 and
  // gives Num1 + 3.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
    return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
  }
  if (sc == SDL_SCANCODE_0) return Key::Num0;
  // Needs F1 to F12 to stand in a row in Key as they do in SDL; F11 gives F1 + 10.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) {
    return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
  }
  return std::nullopt;
}

// Buttons outside this list, such as the guide button, give nullopt, and pollEvents() passes over
// them.
std::optional<GamepadButton> padButtonFor(int b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return GamepadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return GamepadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return GamepadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::Y;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DPadRight;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStick;
    default: return std::nullopt;
  }
}

// For a side button this gives nullopt, and pollEvents() then skips the whole event, its position
// included.
std::optional<MouseButton> mouseButtonFor(int b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: return std::nullopt;
  }
}

// Brings a raw axis to -1..1. The raw range is lopsided, -32768 to 32767, so the lowest value
// would come out a little under -1 without the max. Stick y is turned round so that up is
// positive: -32768 on a y axis gives 1. Triggers start at 0 in SDL and come out as 0 to 1.
float axisValue(int axis, Sint16 raw) {
  const float v = std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTY:
    case SDL_CONTROLLER_AXIS_RIGHTY: return -v;  // SDL's y grows downwards
    default: return v;
  }
}

}  // namespace

std::unique_ptr<DesktopWindow> DesktopWindow::create(const DesktopWindowSettings& settings) {
  // A finger is handled once, as a finger: no mouse click made from it as well.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log::error(std::string("window: SDL video init failed: ") + SDL_GetError());
    return nullptr;
  }
  // Missing gamepad support is no reason to refuse a window. The destructor asks SDL_WasInit() for
  // that reason before it shuts this part down.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    log::warning(std::string("window: no gamepad support: ") + SDL_GetError());
  }

  // The constructor is private, so make_unique cannot call it. From here on an early return runs
  // the destructor, which undoes the SDL start-up above.
  std::unique_ptr<DesktopWindow> w(new DesktopWindow());
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

  // Desktop core profile first; ES 3.0 runs the same shaders when that is all there is.
  for (const bool es : {settings.openGlEs, !settings.openGlEs}) {
    // The asked-for profile is tried first, the other one second. The attributes have to be set
    // before SDL_CreateWindow(), which chooses the window's pixel format by them, and the reset
    // clears what the first try left behind.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, settings.depthBits);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
    if (!w->window_) {
      log::error(std::string("window: can't create a window: ") + SDL_GetError());
      continue;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_) {
      w->es_ = es;
      break;
    }
    log::warning(std::string("window: no ") + (es ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
                 " context: " + SDL_GetError());
    // The window's format was chosen for the profile that just failed, so the next try makes its
    // own. With the pointer nulled, the destructor does not destroy this one a second time.
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
  }
  if (!w->context_) {
    log::error("window: no usable OpenGL context");
    return nullptr;  // the destructor releases SDL
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // The offscreen driver accepts a swap interval but never waits for anything.
  const bool offscreen = std::string(SDL_GetCurrentVideoDriver()) == "offscreen";
  // True only when vsync was asked for, the driver took the interval and something really waits
  // for it. When it was not asked for, the interval is not touched here, so the next line turns it
  // off in case the driver starts with it on.
  w->vsync_ = settings.vsync && SDL_GL_SetSwapInterval(1) == 0 && !offscreen;
  if (!settings.vsync) SDL_GL_SetSwapInterval(0);
  w->fullscreen_ = settings.fullscreen;
  // The game is watched, not typed into: no screen blanking mid-level.
  SDL_DisableScreenSaver();
  // Fills in the size before the first poll; the log line below already reads it.
  w->refreshSize();
  log::info(std::string("window: ") + SDL_GetCurrentVideoDriver() + " driver, " +
            (w->es_ ? "OpenGL ES" : "OpenGL core") + ", " + std::to_string(w->input_.windowSize.x) +
            "x" + std::to_string(w->input_.windowSize.y) + " px" +
            (w->vsync_ ? ", vsync" : ", no vsync"));
  return w;
}

// Goes backwards through what create() made: controllers before their subsystem, the context
// before its window. It also runs on a half-built object when create() gives up, hence the checks
// on the handles.
DesktopWindow::~DesktopWindow() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

glm::ivec2 DesktopWindow::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

glm::ivec2 DesktopWindow::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

// Compares sizes instead of relying on an event, so several events for one resize, or a call with
// nothing changed, do no harm. It only ever raises `resized`; pollEvents() lowers it.
void DesktopWindow::refreshSize() {
  const glm::ivec2 s = drawableSize();
  if (s != input_.windowSize) input_.resized = true;
  input_.windowSize = s;
}

void DesktopWindow::setSize(int width, int height) {
  SDL_SetWindowSize(window_, width, height);
  refreshSize();
}

// Uses the desktop's own resolution, with no change of display mode. fullscreen_ follows only a
// switch that worked, so after a refusal the next F11 asks for the same thing again instead of the
// opposite.
void DesktopWindow::setFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log::warning(std::string("window: fullscreen switch failed: ") + SDL_GetError());
    return;
  }
  fullscreen_ = on;
  refreshSize();
}

void DesktopWindow::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

// mouseCaptured records what was asked for even when the driver refuses, so game code behaves the
// same there. The static flag keeps the refusal to one log line per process.
void DesktopWindow::setRelativeMouse(bool on) {
  if (on == input_.mouseCaptured) return;
  static bool warned = false;
  if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) != 0 && !warned) {
    // Some drivers (offscreen) have no relative mode: motion deltas still arrive.
    warned = true;
    log::info(std::string("window: no relative mouse mode: ") + SDL_GetError());
  }
  input_.mouseCaptured = on;
}

// In a browser the page's media query decides: a coarse main pointer means a finger. A page
// without matchMedia counts as not touch.
bool DesktopWindow::touchFirst() const {
#ifdef __EMSCRIPTEN__
  return EM_ASM_INT({ return (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) ? 1 : 0; }) != 0;
#else
  return false;  // a desktop's touch screen sits beside a keyboard and mouse
#endif
}

void DesktopWindow::present() { SDL_GL_SwapWindow(window_); }

void DesktopWindow::makeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

// Converts SDL's screen coordinates to drawable pixels: in a 1280x720 window with a 2560x1440
// drawable, (100, 50) becomes (200, 100). It is a pure scale with no offset, so it serves for
// motion deltas as well as positions. A window of zero size gives the input back, as there is
// nothing to divide by.
glm::vec2 DesktopWindow::toPixels(float x, float y) const {
  const glm::ivec2 ws = windowSize();
  const glm::ivec2 ds = drawableSize();
  if (ws.x <= 0 || ws.y <= 0) return {x, y};
  return {x * static_cast<float>(ds.x) / static_cast<float>(ws.x),
          y * static_cast<float>(ds.y) / static_cast<float>(ws.y)};
}

// The system's auto-repeat is dropped, so a held key makes one press edge, and holding F11 does
// not flip the screen back and forth.
void DesktopWindow::handleKey(int scancode, bool down, bool repeat) {
  if (repeat) return;
  const auto key = keyFor(static_cast<SDL_Scancode>(scancode));
  if (!key) return;
  if (down) {
    input_.keys.press(*key);
    // The window alone owns F11, so one press is one switch on every screen.
    if (*key == Key::F11) setFullscreen(!fullscreen_);
  } else {
    input_.keys.release(*key);
  }
}

// First resets what belongs to a single frame, while held state (keys down, axes, finger
// positions) carries over; then drains the queue. Motion adds up over the events: two moves of 3
// and 4 pixels give a delta of 7. The next call overwrites the snapshot returned here.
const DeviceInput& DesktopWindow::pollEvents() {
  DeviceInput& in = input_;
  in.keys.beginFrame();
  in.text.clear();
  in.mouse.beginFrame();
  in.gamepad.beginFrame();
  in.mouseDelta = {0.0f, 0.0f};
  in.wheel = 0.0f;
  in.focusLost = in.focusGained = false;
  in.appHidden = in.appShown = false;
  in.resized = false;
  // Lifted fingers were reported last frame; the rest are still until they move.
  std::erase_if(in.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (auto& t : in.touches) {
    t.phase = TouchPhase::Stationary;
    t.delta = {0.0f, 0.0f};
  }
  // These fingers landed and lifted within the last poll, which reported them as Began. They
  // become Ended now and are erased at the start of the next poll. Done before the erase above,
  // they would vanish with their lift unreported.
  for (const std::int64_t id : liftedEarly_) {
    for (auto& t : in.touches) {
      if (t.id == id) t.phase = TouchPhase::Ended;
    }
  }
  liftedEarly_.clear();

  // SDL gives finger positions as fractions of the window, so they are multiplied by this size:
  // 0.5 across a 2560 pixel drawable is 1280.
  const glm::vec2 drawable = glm::vec2(drawableSize());
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: in.quitRequested = true; break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        handleKey(e.key.keysym.scancode, e.type == SDL_KEYDOWN, e.key.repeat != 0);
        break;
      case SDL_TEXTINPUT: in.text += e.text.text; break;
      case SDL_MOUSEMOTION: {
        // Some drivers make mouse events from touches whatever the hint says.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        in.mousePosition = toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        in.mouseDelta += toPixels(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        if (auto b = mouseButtonFor(e.button.button)) {
          in.mousePosition = toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
          if (e.type == SDL_MOUSEBUTTONDOWN) in.mouse.press(*b);
          else in.mouse.release(*b);
        }
        break;
      case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // A flipped wheel (natural scrolling) reports the opposite sign; turning it back makes the
        // same turn of the wheel mean the same here.
        in.wheel += e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const glm::vec2 p{e.tfinger.x * drawable.x, e.tfinger.y * drawable.y};
        const auto id = static_cast<std::int64_t>(e.tfinger.fingerId);
        auto it = std::find_if(in.touches.begin(), in.touches.end(),
                               [&](const Touch& t) { return t.id == id; });
        // A second touch-down with a known id changes nothing, and a move or lift of an unknown
        // finger is ignored.
        if (e.type == SDL_FINGERDOWN) {
          if (it == in.touches.end()) {
            in.touches.push_back({id, p, {0.0f, 0.0f}, TouchPhase::Began});
          }
        } else if (it != in.touches.end()) {
          it->delta += p - it->position;
          it->position = p;
          if (e.type == SDL_FINGERUP) {
            // A tap shorter than a frame still presses: its lift waits for the next frame.
            if (it->phase == TouchPhase::Began) liftedEarly_.push_back(id);
            else it->phase = TouchPhase::Ended;
          } else if (it->phase != TouchPhase::Began) {
            // A finger that moves in the poll it landed in stays Began, so the press is not lost;
            // its delta still tells of the move.
            it->phase = TouchPhase::Moved;
          }
        }
        break;
      }
      case SDL_CONTROLLERDEVICEADDED: {
        // In this event `which` is a device index, while the removal, button and axis events carry
        // the instance id. The id is looked up here and becomes the key of the map. The first pad
        // becomes the active one; others are opened and wait in the map.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
          const SDL_JoystickID jid = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
          pads_[jid] = pad;
          if (activePad_ < 0) activePad_ = jid;
          log::info(std::string("input: gamepad connected: ") + SDL_GameControllerName(pad));
        }
        break;
      }
      case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = pads_.find(e.cdevice.which);
        if (it != pads_.end()) {
          SDL_GameControllerClose(it->second);
          pads_.erase(it);
        }
        // A pad that is gone sends no releases, so its held buttons and tilted sticks would stay
        // stuck without this reset. Whichever pad the map lists first then takes over.
        if (activePad_ == e.cdevice.which) {
          activePad_ = pads_.empty() ? -1 : pads_.begin()->first;
          in.gamepad.releaseAll();
          in.gamepadAxes.fill(0.0f);
        }
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        // With no active pad, the first one to send a button event takes the place. Buttons of the
        // other pads are ignored.
        if (activePad_ < 0) activePad_ = e.cbutton.which;
        if (e.cbutton.which != activePad_) break;
        if (auto b = padButtonFor(e.cbutton.button)) {
          if (e.type == SDL_CONTROLLERBUTTONDOWN) in.gamepad.press(*b);
          else in.gamepad.release(*b);
        }
        break;
      case SDL_CONTROLLERAXISMOTION:
        // SDL sends an axis only when it changes, so the values are kept from poll to poll and not
        // reset with the per-frame state. The check keeps the index below SDL's axis count.
        if (e.caxis.which == activePad_ && e.caxis.axis < SDL_CONTROLLER_AXIS_MAX) {
          in.gamepadAxes[e.caxis.axis] = axisValue(e.caxis.axis, e.caxis.value);
        }
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
            in.focusLost = true;
            // Keys let go while another window had focus never send their release.
            in.keys.releaseAll();
            in.mouse.releaseAll();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: in.focusGained = true; break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            // Minimising and hiding can both be reported for one switch away; appHidden_ lets only
            // the first of them raise the edge.
            if (!appHidden_) in.appHidden = true;
            appHidden_ = true;
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
            // Restoring a window that was only maximised is no return from the background.
            if (appHidden_) in.appShown = true;
            appHidden_ = false;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED: refreshSize(); break;
          default: break;
        }
        break;
      default: break;
    }
  }
  in.gamepadConnected = activePad_ >= 0;
  // Asks once more after the queue is drained, so a size that changed without one of the events
  // above is still noticed in this poll.
  refreshSize();
  return in;
}

}  // namespace bt
