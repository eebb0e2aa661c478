#include "app/Game.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Bot.h"
#include "app/ServiceOverlay.h"
#include "app/Services.h"
#include "app/Trace.h"
#include "device/DesktopWindow.h"
#include "device/FrameLimiter.h"
#include "device/GlRenderer.h"
#include "device/SdlAudioDevice.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/camera/Camera.h"
#include "platform/input/InputKit.h"
#include "platform/input/DeviceInput.h"
#include "platform/log/Log.h"
#include "platform/prefs/DataDir.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/render/NullRenderer.h"
#include "platform/services/LocalServices.h"
#include "platform/view/SceneRenderer.h"
#include "platform/view/WorldDrawing.h"
#include "platform/world/LineOfSight.h"
#include "level/Captions.h"
#include "level/GameManager.h"
#include "level/Objectives.h"
#include "level/JungleClock.h"
#include "level/PrefKeys.h"
#include "frontend/OptionsSettings.h"
#include "player/FamilyMember.h"
#include "player/PlayerHealthBehaviour.h"

namespace bt {

// Takes the environment variable first, as it stands, then tries two places relative to the
// executable, and last falls back to a path set at compile time. For /opt/g/bin/game the two
// candidates are /opt/g/bin/assets and /opt/g/bin/../share/burrowtide.
std::filesystem::path findAssetDir(const char* argv0) {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("BT_ASSET_DIR"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec && argv0) exe = fs::absolute(argv0, ec);
  for (const fs::path& candidate : {exe.parent_path() / "assets", exe.parent_path() / ".." / "share" / "burrowtide"}) {
    if (fs::exists(candidate / "scenes" / "scenes.json", ec)) return candidate;
  }
  return BT_SOURCE_ASSET_DIR;
}

Game::Game(Options options, std::filesystem::path assetDir)
    : options_(std::move(options)), assetDir_(std::move(assetDir)) {}

Game::~Game() {
  if (window_) window_->setRelativeMouse(false);
  showClosingNotice();
  // Objects go before the services they use, and those before the device.
  bot_.reset();
  world_.reset();
  if (services_) {
    while (!services_->keepAlive.empty()) services_->keepAlive.pop_back();
  }
  // The store's closing write may wait seconds for another program's lock;
  // the window stays up meanwhile, with the notice on it.
  prefs_.reset();
  view_.reset();
  audio_.reset();
  renderer_.reset();
  window_.reset();
}

void Game::showClosingNotice() {
  if (!window_ || !view_ || !world_ || !prefs_) return;
  const PrefSaveState st = prefs_->saveState();
  if (st.unsavedKeys == 0 || !st.retrying) return;
  auto* notices = world_->service<PlayerNotices>();
  if (!notices) return;
  notices->showClosing();
  view_->render();
  window_->present();
}

// Fails only for a missing window or renderer. A null audio device is let through, and setUp()
// then puts a NullAudioDevice in its place.
bool Game::openWindow() {
  DesktopWindowSettings settings;
  settings.width = options_.windowWidth;
  settings.height = options_.windowHeight;
  window_ = DesktopWindow::create(settings);
  if (!window_) {
    log::error("cannot open a window (is there a display? try --headless, or SDL_VIDEODRIVER=offscreen)");
    return false;
  }
  renderer_ = GlRenderer::create(*window_, options_.renderScale);
  if (!renderer_) {
    log::error("cannot start the renderer");
    return false;
  }
  audio_ = SdlAudioDevice::create();
  return true;
}

bool Game::setUp() {
  registerAllComponents(types_);
  dataDir_ = options_.dataDir.empty() ? defaultDataDir() : std::filesystem::path(options_.dataDir);
  prefs_ = SqlitePrefStore::open(dataDir_);
  screen_.size = {float(options_.windowWidth), float(options_.windowHeight)};
  if (!options_.headless && !openWindow()) return false;
  if (!renderer_) renderer_ = std::make_unique<NullRenderer>();
  if (!audio_) audio_ = std::make_unique<NullAudioDevice>();

  world_ = std::make_unique<World>(WorldSettings{assetDir_, &types_});
  world_->setService<PrefStore>(prefs_.get());
  world_->setService<ScreenInfo>(&screen_);
  world_->setService<IAudioDevice>(audio_.get());
  ui_ = std::make_unique<UiSystem>(*world_);
  world_->setService<UiSystem>(ui_.get());
  ui_->setTextMeasure([r = renderer_.get()](const std::string& s, float pixels, bool bold, float wrap) {
    TextStyle style;
    style.pixelSize = pixels;
    style.bold = bold;
    style.wrapWidth = wrap;
    return r->measureText(s, style);
  });
  view_ = std::make_unique<SceneRenderer>(*world_, *renderer_, assetDir_);
  world_->setService<SceneRenderer>(view_.get());
  addWorldDrawing(*view_);
  view_->setCameraProvider([w = world_.get()] { return currentCameraView(*w); });
  services_ = std::make_unique<ServiceContext>(ServiceContext{*world_, options_, dataDir_, assetDir_, {}});
  installServices(*services_);
  if (auto* local = world_->service<LocalServices>()) addServiceOverlay(*view_, *local);
  if (auto* kit = world_->service<InputKit>(); kit && window_ && window_->touchFirst()) {
    kit->settings().startDevice = InputDevice::Touch;
  }
  if (options_.autoplay) {
    BotSettings bot;
    bot.kind = options_.bot == "novice" ? BotKind::Novice : BotKind::Expert;
    bot.seed = options_.seed;
    bot.fromBoot = options_.scene.empty();
    bot.levels = options_.levels;
    bot_ = std::make_unique<Bot>(*world_, bot);
  }
  if (!options_.traceFile.empty() && !(trace_ = TraceWriter::open(options_.traceFile))) return false;
  return loadFirstScene();
}

// The scene table must be loaded before hasScene() can tell a mistyped name from a known one. An
// empty scene option means "splash".
bool Game::loadFirstScene() {
  if (!world_->loadSceneTable("scenes/scenes.json")) return false;
  const std::string first = options_.scene.empty() ? "splash" : options_.scene;
  if (!world_->hasScene(first)) {
    log::error("unknown scene '" + first + "'");
    return false;
  }
  if (!world_->loadSceneNow(first)) return false;
  log::info("started in scene '" + first + "', data in " + dataDir_.string());
  return true;
}

bool Game::finished(long frames, double seconds) const {
  if (world_->quitRequested()) return true;
  if (options_.frames && frames >= *options_.frames) return true;
  // Adding 1/60 sixty times in floating point can land a hair under 1.0; the small tolerance keeps
  // a one-second run from taking a 61st frame.
  if (options_.seconds && seconds >= *options_.seconds - 1e-9) return true;
  return false;
}

int Game::runHeadless() {
  constexpr double kStep = 1.0 / 60.0;
  long frames = 0;
  double seconds = 0.0;
  if (!options_.frames && !options_.seconds) {
    log::warning("headless run without --frames or --seconds: running until the game quits");
  }
  if (!options_.screenshot.empty()) log::warning("--screenshot needs a window; none is written when headless");
  auto* local = world_->service<LocalServices>();
  while (!finished(frames, seconds)) {
    if (frameHook_) frameHook_(frames);
    // A test ad or consent form on screen holds the game, as on the phone.
    applyLookSettings();
    if (bot_ && local && local->blocksGame()) bot_->heldByService(*local, screen_.size, kStep);
    stepWorldOrServices(*world_, local, kStep);
    view_->buildFrame();  // the same work as a windowed frame, minus drawing
    noteDrawnView();
    ++frames;
    seconds += kStep;
    writeTrace(frames, seconds);
  }
  return exitCode();
}

void Game::applyLookSettings() {
  audio_->setMusicVolume(float(options::volume(*prefs_, keys::MusicVolume)) / 100.0f);
  audio_->setEffectsVolume(float(options::volume(*prefs_, keys::EffectsVolume)) / 100.0f);
  ui_->setTextScale(float(options::textSize(*prefs_)) / 100.0f);
  auto* kit = world_->service<InputKit>();
  if (!kit) return;
  const int percent = prefs_->getInt(keys::LookSensitivity);
  kit->settings().lookScale = float(percent <= 0 ? 100 : std::clamp(percent, 25, 300)) / 100.0f;
  kit->settings().invertLook = prefs_->getInt(keys::InvertLook) == 1;
  kit->settings().fixedStick = prefs_->getInt(keys::FixedStick) == 1;
  kit->settings().bindings = options::bindings(*prefs_);
  kit->settings().stickScale = float(options::stickSize(*prefs_)) / 100.0f;
  kit->settings().stickOpacity = float(options::stickOpacity(*prefs_)) / 100.0f;
  kit->settings().leftHanded = options::flag(*prefs_, keys::LeftHanded);
}

void Game::updatePointerCapture(bool blocked) {
  const auto* kit = world_->service<InputKit>();
  // Any panel, dialog, ad or pause gates the controls, and so frees the cursor for its buttons.
  // A finger never captures: a phone has no cursor to hold.
  const bool touch = kit && kit->lastDevice() == InputDevice::Touch;
  const bool want = focused_ && !blocked && !touch && kit && kit->steeringNow() && !ui_->anyPanelShown();
  if (want != window_->relativeMouse()) window_->setRelativeMouse(want);
}

void Game::noteDrawnView() {
  // The same camera and projection the frame was just drawn with.
  drawnViewport_ = renderer_->outputSize();
  drawnViewProj_.reset();
  if (auto cam = currentCameraView(*world_)) {
    // An output height of 0 is taken as 1, which keeps the aspect ratio finite. 1280 by 720 gives
    // about 1.78.
    drawnViewProj_ = cam->viewProjection(float(drawnViewport_.x) / float(std::max(drawnViewport_.y, 1)));
  }
}

namespace {
// Whether the frame drawn through `viewProj` shows the centre of the player's
// body: on screen, in front of the lens, not from inside the body, and with
// nothing drawn opaque in between (level surfaces, canopies, foliage not yet
// faded out of the way).
bool playerVisible(const World& world, const Transform& player, const glm::mat4& viewProj) {
  return cameraSeesBody(world, player, viewProj);
}
}  // namespace

namespace {
std::vector<TraceFamilyMember> traceFamily(const World& world) {
  std::vector<TraceFamilyMember> out;
  std::vector<FamilyMember*> members = world.findObjectsOfType<FamilyMember>();
  // The one the player steers first (in the kid's levels, the kid), then by place in the family.
  auto rank = [](const FamilyMember* m) {
    return m->gameObject().compareTag("Player") ? -1 : int(m->member());
  };
  std::stable_sort(members.begin(), members.end(),
                   [&](const FamilyMember* a, const FamilyMember* b) { return rank(a) < rank(b); });
  for (const FamilyMember* m : members) {
    const auto* health = m->gameObject().getComponent<PlayerHealthBehaviour>();
    // Only once it has started does it know whom it stands for; those nothing can hurt are scenery.
    if (m->shownName().empty() || !health) continue;
    out.push_back({m->shownName(), family::stageName(m->stage()), health->health, health->MaxHealth});
  }
  return out;
}
}  // namespace

void Game::writeTrace(long frame, double seconds) {
  if (!trace_ || !trace_->due(frame, world_->currentScene())) return;
  TraceLine line;
  line.t = seconds;
  line.scene = world_->currentScene();
  const GameManager* gm = GameManager::Instance;
  if (gm) {
    line.level = gm->ID;
    if (const Transform* p = gm->Player.get(); p && p->gameObject().activeInHierarchy()) {
      line.player = p->position();
      line.playerVisible = drawnViewProj_ && playerVisible(*world_, *p, *drawnViewProj_);
    }
    if (const auto* objectives = gm->gameObject().getComponent<LevelObjectives>(); objectives && objectives->level() >= 0) {
      std::vector<TraceObjective> list;
      for (const Objective& o : objectives->current()) list.push_back({o.name, o.done});
      line.objectives = std::move(list);
    }
  }
  if (const auto* clock = world_->findObjectOfType<JungleClock>()) {
    line.clock = clock->hour();
    line.weather = std::string(weatherName(clock->weather()));
  }
  const glm::ivec2 out = drawnViewport_;
  line.viewport = out;
  line.viewProj = drawnViewProj_;
  line.pointerCaptured = window_ && window_->relativeMouse();
  if (const auto* kit = world_->service<InputKit>()) {
    line.inputGated = kit->gameplayGated() || covered_;
    line.touchControls = kit->touchControlsShown();
  }
  auto rect = [](const Rect& r) { return std::array<float, 4>{r.x, r.y, r.w, r.h}; };
  for (const UiSystem::ShownPanel& p : ui_->shownPanels()) {
    TracePanel panel{p.name, rect(p.rect), {}};
    for (const UiSystem::ShownButton& b : p.buttons) panel.buttons.push_back({b.name, rect(b.rect)});
    line.panels.push_back(std::move(panel));
  }
  for (const UiSystem::ShownControl& c : ui_->shownControls()) {
    line.controls.push_back({c.name, rect(c.rect), c.canvas, c.covered, c.interactable});
  }
  if (auto* local = world_->service<LocalServices>()) {
    for (const OverlayItem& item : local->overlay(float(out.x), float(out.y))) {
      line.ads.push_back({item.title, {item.rect.x, item.rect.y, item.rect.w, item.rect.h}});
    }
  }
  if (const auto* c = world_->findObjectOfType<Captions>()) line.captions = c->shownLines();
  line.family = traceFamily(*world_);
  trace_->write(frame, line);
}

void Game::routePointers(const DeviceInput& in) {
  // The mouse is pointer 0; touches follow with their own ids. A captured
  // mouse looks around; it has no place on the screen to press.
  if (!in.mouseCaptured) {
    if (in.mouse.pressed(MouseButton::Left)) ui_->pointerDown(0, in.mousePosition);
    if (in.mouse.held(MouseButton::Left) && in.mouseDelta != glm::vec2(0.0f)) ui_->pointerMove(0, in.mousePosition);
    if (in.mouse.released(MouseButton::Left)) ui_->pointerUp(0, in.mousePosition);
  }
  for (const Touch& t : in.touches) {
    const int id = int(t.id % 100000) + 1;
    switch (t.phase) {
      case TouchPhase::Began:
        // Where it landed, then where it went within the same frame: a stick under the thumb centres on the landing.
        ui_->pointerDown(id, t.position - t.delta);
        if (t.delta != glm::vec2(0.0f)) ui_->pointerMove(id, t.position);
        break;
      // A finger held still is reported too: a control that comes back under it takes it up.
      case TouchPhase::Moved:
      case TouchPhase::Stationary: ui_->pointerMove(id, t.position); break;
      case TouchPhase::Ended: ui_->pointerUp(id, t.position); break;
    }
  }
}

int Game::runWindowed() {
  FrameLimiter limiter;
  if (options_.uncapped) limiter.setTargetFps(0.0);
  long frames = 0;
  double seconds = 0.0;
  double workSeconds = 0.0;  // simulation and drawing, without the cap's waiting
  const auto started = std::chrono::steady_clock::now();
  DeviceInput withoutBack;  // outlives the frame: the world holds on to what it was fed
  while (!finished(frames, seconds)) {
    // Wait first, then read the devices: the input is as fresh as it can be when the frame runs.
    const double dt = limiter.waitForNextFrame();
    if (frameHook_) frameHook_(frames);
    const DeviceInput& in = window_->pollEvents();
    if (in.quitRequested) break;
    screen_.size = glm::vec2(renderer_->outputSize());
    if (const glm::ivec2 points = window_->windowSize(); points.x > 0 && screen_.size.x > 0.0f) {
      screen_.pixelsPerPoint = screen_.size.x / float(points.x);
    }
    auto* local = world_->service<LocalServices>();
    if (local && in.appHidden) local->setAppInForeground(false);
    if (local && in.appShown) local->setAppInForeground(true);
    if (in.focusLost) focused_ = false;
    if (in.focusGained) focused_ = true;
    const bool blocked = covered_ || (local && local->blocksGame());
    applyLookSettings();
    // While a test ad or the consent form is up, the game behind it gets no input.
    static const DeviceInput idle;
    const bool backHeld = in.keys.held(Key::Escape) || in.gamepad.held(GamepadButton::Back);
    if (!backHeld) backTaken_ = false;
    if (backTaken_ && !blocked) {
      withoutBack = in;
      withoutBack.keys.heldNow[std::size_t(Key::Escape)] = false;
      withoutBack.keys.pressedNow[std::size_t(Key::Escape)] = false;
      withoutBack.gamepad.heldNow[std::size_t(GamepadButton::Back)] = false;
      withoutBack.gamepad.pressedNow[std::size_t(GamepadButton::Back)] = false;
    }
    const DeviceInput& fed = blocked ? idle : backTaken_ ? withoutBack : in;
    world_->setService<const DeviceInput>(&fed);
    if (auto* kit = world_->service<InputKit>()) kit->setDeviceInput(fed);
    if (covered_) {
      // Nothing to press behind the cover.
    } else if (blocked) {
      // The phone's back button: it closes an ad once the ad's close control works.
      const bool backPressed = in.keys.pressed(Key::Escape) || in.gamepad.pressed(GamepadButton::Back);
      if (backPressed && local->pressBack()) backTaken_ = backHeld;
      if (in.mouse.released(MouseButton::Left)) {
        local->click(in.mousePosition.x, in.mousePosition.y, screen_.size.x, screen_.size.y);
      }
      for (const Touch& t : in.touches) {
        if (t.phase == TouchPhase::Ended) local->click(t.position.x, t.position.y, screen_.size.x, screen_.size.y);
      }
    } else {
      routePointers(in);
    }
    const auto workStart = std::chrono::steady_clock::now();
    if (bot_ && local && local->blocksGame() && !covered_) bot_->heldByService(*local, screen_.size, dt);
    if (!covered_) stepWorldOrServices(*world_, local, dt);
    view_->render();
    noteDrawnView();
    window_->present();
    renderer_->framePresented(std::chrono::duration<double>(std::chrono::steady_clock::now() - workStart).count());
    updatePointerCapture(covered_ || (local && local->blocksGame()));  // as the step left them
    workSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - workStart).count();
    if (frames > 0) stats_.frameSeconds.push_back(float(dt));
    if (stats_.sceneStarts.empty() || stats_.sceneStarts.back().first != world_->currentScene()) {
      stats_.sceneStarts.emplace_back(world_->currentScene(),
                                      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    ++frames;
    seconds += dt;
    writeTrace(frames, seconds);
  }
  renderer_->finish();  // every frame counted has been drawn when the clock is read
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  stats_.frames = frames;
  stats_.wallSeconds = wall;
  stats_.workSeconds = workSeconds;
  if (frames > 0 && wall > 0) {
    char line[160];
    std::snprintf(line, sizeof line, "%ld frames drawn in %.2f s: %.1f fps, %.2f ms of work per frame", frames, wall,
                  double(frames) / wall, 1000.0 * workSeconds / double(frames));
    log::info(line);
  }
  if (!options_.screenshot.empty()) {
    if (!renderer_->screenshot(options_.screenshot)) return 1;
    log::info("screenshot written to " + options_.screenshot);
  }
  return exitCode();
}

// Without a bot, reaching the end counts as success. With one, a missing result gives 1, and
// otherwise the result itself is the exit code.
int Game::exitCode() const {
  if (!bot_) return 0;
  if (!bot_->result()) {
    log::error("bot: the run ended before the level was decided");
    return 1;
  }
  return *bot_->result();
}

int Game::run() {
  if (!setUp()) return 1;
  return options_.headless ? runHeadless() : runWindowed();
}

}  // namespace bt
