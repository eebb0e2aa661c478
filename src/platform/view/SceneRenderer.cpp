/*
 * Assembles one RenderFrame per call from the world's state and hands it to the renderer. The
 * frame is filled in a fixed order: environment, camera, contributors, UI, then overlays; later
 * steps read what earlier ones wrote, such as the camera that places world canvases. Textures and
 * sprite borders are loaded on first use and kept in maps, failures included, so a frame touches
 * the disk only for a path it has not asked for before. Warm-up runs ahead of the first drawn
 * frame and tells the renderer which text sizes to expect.
 */
#include "platform/view/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include <nlohmann/json.hpp>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/render/ImageFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace bt {

// The sky disc, star, weather and night fields are not registered, so code that goes through
// reflection does not see them.
void Environment::reflect(Reflector<Environment>& r) {
  r.field("sunDirection", &Environment::sunDirection)
      .field("sunColor", &Environment::sunColor)
      .field("sunIntensity", &Environment::sunIntensity)
      .field("ambient", &Environment::ambient)
      .field("fogColor", &Environment::fogColor)
      .field("fogStart", &Environment::fogStart)
      .field("fogEnd", &Environment::fogEnd)
      .field("skyTop", &Environment::skyTop)
      .field("skyHorizon", &Environment::skyHorizon)
      .field("clearColor", &Environment::clearColor);
}

// World and renderer are held by reference, so both must outlive this object.
SceneRenderer::SceneRenderer(World& world, IRenderer& renderer, std::filesystem::path assetDir)
    : world_(world), renderer_(renderer), assetDir_(std::move(assetDir)) {}

// Ids come from one counter shared with the overlays and only grow. The map is ordered by id,
// which is what makes the call order the order of adding.
int SceneRenderer::addContributor(Contributor fn) {
  const int id = nextId_++;
  contributors_[id] = std::move(fn);
  return id;
}

int SceneRenderer::addOverlay(Contributor fn) {
  const int id = nextId_++;
  overlays_[id] = std::move(fn);
  return id;
}

// An id lives in at most one of the two maps, so erasing from both is enough and an unknown id
// does nothing. A callback must not remove itself while it runs: buildFrame() is then iterating
// over that very entry.
void SceneRenderer::remove(int id) {
  contributors_.erase(id);
  overlays_.erase(id);
}

TextureHandle SceneRenderer::texture(const std::string& assetPath) {
  if (auto it = textures_.find(assetPath); it != textures_.end()) return it->second;
  TextureHandle h{};
  const std::filesystem::path file = assetDir_ / assetPath;
  // With an error code the check does not throw; a path that can't be examined counts as missing.
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    // Scenes may name art that isn't made yet: a plain quad stands in.
    log::warning("missing texture " + assetPath);
  } else if (auto img = loadImageFile(file.string())) {
    h = renderer_.createTexture(*img);
  }
  // Failures are stored too, as an invalid handle. That keeps the warning to one per path, but art
  // added while the program runs is not picked up for a path already asked for.
  textures_[assetPath] = h;
  return h;
}

void SceneRenderer::loadSpriteBorders() {
  // Set before reading, so an absent or broken file is not tried again for every sprite.
  bordersLoaded_ = true;
  std::ifstream in(assetDir_ / "ui" / "ui.json");
  if (!in) return;
  try {
    const auto j = nlohmann::json::parse(in);
    for (auto it = j.at("sprites").begin(); it != j.at("sprites").end(); ++it) {
      if (it.value().contains("slice")) {
        const auto& s = it.value()["slice"];
        // A missing or non-numeric entry throws and ends the whole read; borders stored before it
        // stay in use.
        borders_[it.key()] = {s.at(0).get<float>(), s.at(1).get<float>(), s.at(2).get<float>(), s.at(3).get<float>()};
      }
    }
  } catch (const std::exception& e) {
    log::warning(std::string("ui/ui.json: ") + e.what());
  }
}

// When a border is asked for it is always written, as zeros for a sprite without a slice entry.
TextureHandle SceneRenderer::sprite(const std::string& name, glm::vec4* border) {
  if (!bordersLoaded_) loadSpriteBorders();
  if (border) {
    auto it = borders_.find(name);
    *border = it == borders_.end() ? glm::vec4(0.0f) : it->second;
  }
  return texture("ui/" + name + ".png");
}

namespace {
float groupAlpha(const GameObject& o) {
  float a = 1.0f;
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    if (auto* g = t->gameObject().getComponent<CanvasGroup>(); g && g->isActiveAndEnabled()) a *= g->alpha;
  }
  return a;
}

UiRect toUi(const Rect& r) { return {r.x, r.y, r.w, r.h}; }

// Metres from the camera beyond which labels on world canvases are not drawn.
constexpr float kWorldTextRange = 30.0f;
}  // namespace

void SceneRenderer::addWorldCanvases(RenderFrame& frame, UiSystem& ui) {
  if (!frame.camera) return;
  const glm::ivec2 out = renderer_.outputSize();
  // An output without area would make the aspect ratio below divide by zero.
  if (out.x <= 0 || out.y <= 0) return;
  const CameraView& cam = *frame.camera;
  const float aspect = float(out.x) / float(out.y);
  const Mat4 viewProj = cam.viewProjection(aspect);
  // Labels are placed after the rest, nearest first: one that would lie on a
  // nearer one moves up above it, so two names side by side both read.
  std::vector<std::pair<float, UiText>> labels;
  for (Canvas* c : world_.findObjectsOfType<Canvas>()) {
    if (!c->worldSpace) continue;
    // A small sign that faces the camera, placed at the canvas's position.
    const Vec4 clip = viewProj * Vec4(c->transform().position(), 1.0f);
    // Drops canvases behind the camera or too close to it, and keeps the divisions by w below away
    // from zero.
    if (clip.w <= cam.nearPlane) continue;
    const Vec2 ndc = Vec2(clip) / clip.w;
    // Clip space has y up and the screen has y down, hence the flipped sign. On a 1920x1080
    // output, ndc (0.5, 0.5) lands at pixel (1440, 270).
    const Vec2 centre{(ndc.x * 0.5f + 0.5f) * float(out.x), (0.5f - ndc.y * 0.5f) * float(out.y)};
    // At this depth the view is 2 * w * tan(fov / 2) metres high. With 1080 pixels, a 90 degree
    // field of view and w = 10, that is 20 m, so 54 pixels per metre.
    const float pxPerMetre = float(out.y) / (2.0f * clip.w * std::tan(glm::radians(cam.verticalFovDegrees) * 0.5f));
    const Rect area = c->area();
    // Pixels per canvas unit, chosen so that the area's width spans worldSize.x metres: at 54
    // pixels per metre, 2 m over 200 units gives 0.54. Height uses the same factor, which keeps
    // the canvas's proportions.
    const float k = pxPerMetre * c->worldSize.x / std::max(1.0f, area.w);
    for (const auto& item : ui.worldCanvasItems(*c)) {
      auto* rt = item.graphic->gameObject().getComponent<RectTransform>();
      if (auto* text = dynamic_cast<Text*>(item.graphic); text && rt && !text->text.empty()) {
        // A label keeps its size on screen (text is baked per pixel size, so
        // one that shrank with distance would bake a font every frame); far
        // off it is left out rather than drawn over half the view.
        if (clip.w > kWorldTextRange) continue;
        const Rect r = rt->rect();
        UiText cmd;
        // Centred on the canvas's own point; the label's offset within the canvas is not used.
        // Several labels of one canvas therefore start on top of each other and rely on
        // placeApart() to separate them.
        cmd.rect = {centre.x - r.w * 0.5f, centre.y - r.h * 0.5f, r.w, r.h};
        cmd.text = text->text;
        cmd.pixelSize = text->fontSize;
        cmd.color = text->color.vec();
        cmd.wrap = false;
        cmd.bold = text->bold;
        cmd.outline = text->outline.vec();
        labels.emplace_back(clip.w, std::move(cmd));
        continue;
      }
      auto* img = dynamic_cast<Image*>(item.graphic);
      if (!img || !rt) continue;
      const Rect r = rt->rect();
      UiImage cmd;
      // Offsets are taken from the middle of the area, so the canvas scales about its world
      // position.
      cmd.rect = {centre.x + (r.x - area.w * 0.5f) * k, centre.y + (r.y - area.h * 0.5f) * k, r.w * k, r.h * k};
      cmd.color = img->color.vec();
      if (img->filled) {
        cmd.fill = FillMethod::Horizontal;
        cmd.fillAmount = img->fillAmount();
      }
      frame.ui.push_back(cmd);
    }
  }
  placeApart(labels);
  for (auto& [depth, cmd] : labels) frame.ui.push_back(std::move(cmd));
}

void placeApart(std::vector<std::pair<float, UiText>>& labels) {
  // Stable, so labels at equal depth keep the order they were added in and don't swap places from
  // frame to frame because of the sort.
  std::stable_sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  constexpr float kGap = 6.0f;
  for (std::size_t i = 1; i < labels.size(); ++i) {
    UiRect& r = labels[i].second.rect;
    // Each move goes up past one placed label; a few rounds settle a small crowd.
    for (std::size_t round = 0; round < labels.size(); ++round) {
      bool moved = false;
      for (std::size_t j = 0; j < i; ++j) {
        const UiRect& q = labels[j].second.rect;
        const bool overlap = r.x < q.x + q.width && q.x < r.x + r.width && r.y < q.y + q.height && q.y < r.y + r.height;
        if (!overlap) continue;
        // With a placed label at y = 100 and a height of 20 for this one, it goes to 74 and ends 6
        // pixels above the other.
        r.y = q.y - r.height - kGap;
        moved = true;
      }
      if (!moved) break;
    }
  }
}

void SceneRenderer::addUi(RenderFrame& frame) {
  auto* ui = world_.service<UiSystem>();
  if (!ui) return;
  // World canvases go in first, so the screen UI follows them in the frame's list.
  addWorldCanvases(frame, *ui);
  for (const auto& item : ui->drawList()) {
    if (!item.canvas->enabled()) continue;
    Graphic* g = item.graphic;
    auto* rt = g->gameObject().getComponent<RectTransform>();
    if (!rt) continue;
    const Rect r = rt->screenRect();
    glm::vec4 colour = g->color.vec();
    colour.a *= groupAlpha(g->gameObject());
    if (auto* img = dynamic_cast<Image*>(g)) {
      if (auto* b = img->gameObject().getComponent<Button>()) {
        // The disabled tint takes precedence; a button that can't be used does not show as
        // pressed.
        if (!b->isInteractable()) {
          colour *= b->disabledTint.vec();
        } else if (b->pressed()) {
          colour *= b->pressedTint.vec();
        }
      }
      UiImage cmd;
      cmd.rect = toUi(r);
      cmd.color = colour;
      cmd.uv = {img->uvRect.x, img->uvRect.y, img->uvRect.z, img->uvRect.w};
      cmd.uvTurn = img->uvTurn;
      if (img->sprite) {
        glm::vec4 border{0.0f};
        cmd.texture = sprite(img->sprite.name, &border);
        if (img->sliced) {
          cmd.sliceBorder = border;
          cmd.sliceScale = rt->pixelScale() * 0.5f;
        }
      }
      if (img->filled) {
        // 1 is vertical and 2 radial; 0 and all other values fall back to horizontal.
        cmd.fill = img->fillMethod == 1 ? FillMethod::Vertical
                   : img->fillMethod == 2 ? FillMethod::Radial
                                          : FillMethod::Horizontal;
        cmd.fillAmount = img->fillAmount();
      }
      frame.ui.push_back(std::move(cmd));
    } else if (auto* text = dynamic_cast<Text*>(g)) {
      if (text->text.empty()) continue;
      UiText cmd;
      cmd.rect = toUi(r);
      cmd.text = text->text;
      cmd.pixelSize = ui->textPixelSize(*text);
      cmd.color = colour;
      cmd.alignH = text->alignment == 0 ? TextAlignH::Left : text->alignment == 2 ? TextAlignH::Right : TextAlignH::Center;
      cmd.alignV = text->vAlignment == 0 ? TextAlignV::Top : text->vAlignment == 2 ? TextAlignV::Bottom : TextAlignV::Middle;
      cmd.wrap = text->wrap;
      cmd.bold = text->bold;
      cmd.outline = text->outline.vec();
      // The outline carries its own alpha, so it must be faded separately or it would remain
      // visible while its text fades out.
      cmd.outline.a *= groupAlpha(g->gameObject());
      frame.ui.push_back(std::move(cmd));
    }
  }
}

// The returned reference is to a member that is reused, so its contents last only until the next
// call.
const RenderFrame& SceneRenderer::buildFrame() {
  frame_.clear();
  // Without a provider nothing below sets the camera, so last frame's must not linger.
  frame_.camera.reset();
  if (auto* env = world_.findObjectOfType<Environment>()) {
    frame_.sun.direction = env->sunDirection;
    frame_.sun.color = Vec3(env->sunColor.vec());
    frame_.sun.intensity = env->sunIntensity;
    frame_.ambient = Vec3(env->ambient.vec());
    frame_.fog.mode = FogMode::Linear;
    frame_.fog.color = Vec3(env->fogColor.vec());
    frame_.fog.start = env->fogStart;
    frame_.fog.end = env->fogEnd;
    frame_.sky.enabled = true;
    frame_.sky.topColor = Vec3(env->skyTop.vec());
    frame_.sky.horizonColor = Vec3(env->skyHorizon.vec());
    frame_.sky.toSun = env->toSun;
    frame_.sky.toMoon = env->toMoon;
    frame_.sky.sunDiscColor = env->sunDiscColor;
    frame_.sky.stars = env->stars;
    // Time wraps every hour, while still a double, so the float keeps fine steps in long sessions:
    // 3725 s becomes 125.
    frame_.weather = {env->rain, env->wetness, float(std::fmod(world_.time().time, 3600.0)), env->rainRoof};
    frame_.night = env->night;
    frame_.clearColor = env->clearColor.vec();
  } else {
    frame_.night = 0.0f;
    frame_.fog.mode = FogMode::None;
    frame_.weather = {};
    frame_.clearColor = {0.08f, 0.1f, 0.1f, 1.0f};
  }
  // Must precede the contributors and the UI: terrain and models cull by this camera and the fog
  // set above, and world canvases are skipped without it.
  if (camera_) frame_.camera = camera_();
  for (auto& [id, fn] : contributors_) fn(frame_, *this);
  addUi(frame_);
  for (auto& [id, fn] : overlays_) fn(frame_, *this);
  return frame_;
}

namespace {
// Finds the key at any depth, whatever object holds it; the set drops duplicates.
void collectFontSizes(const nlohmann::json& j, std::set<float>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "fontSize" && it.value().is_number()) out.insert(it.value().get<float>());
      else collectFontSizes(it.value(), out);
    }
  } else if (j.is_array()) {
    for (const auto& v : j) collectFontSizes(v, out);
  }
}
}  // namespace

void SceneRenderer::warmUp() {
  warmedUp_ = true;
  // The file scan happens once, while the scales below are read anew on each call, so calling
  // again after a resize picks up the new sizes. Sizes set only from code are not found.
  if (!scannedTextSizes_) {
    scannedTextSizes_ = true;
    std::set<float> sizes;
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* dir : {"scenes", "prefabs"}) {
      // An absent folder sets the error code and simply ends the loop.
      for (fs::recursive_directory_iterator it(assetDir_ / dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".json") continue;
        std::ifstream in(it->path());
        // Parsing without exceptions yields a discarded value for a malformed file, which is then
        // skipped.
        const auto j = nlohmann::json::parse(in, nullptr, false);
        if (!j.is_discarded()) collectFontSizes(j, sizes);
      }
    }
    sceneTextSizes_.assign(sizes.begin(), sizes.end());
  }
  // Text is baked per whole output pixel size, so each canvas scale counts.
  std::set<float> scales{1.0f};
  const auto* ui = world_.service<UiSystem>();
  const float textScale = ui ? ui->textScale() : 1.0f;
  for (Canvas* c : world_.findObjectsOfType<Canvas>(true)) {
    if (!c->worldSpace) scales.insert(c->scaleFactor() * textScale);
  }
  std::set<float> pixelSizes;
  for (float size : sceneTextSizes_) {
    // Size 15 at scale 1.25 is 18.75 and asks for 19; combinations that round to the same size are
    // requested once.
    for (float k : scales) pixelSizes.insert(std::round(size * k));
  }
  WarmUpRequest request;
  request.textPixelSizes.assign(pixelSizes.begin(), pixelSizes.end());
  if (const auto* env = world_.findObjectOfType<Environment>()) request.rain = env->rain > 0.0f;
  renderer_.warmUp(request);
}

void SceneRenderer::render() {
  if (!warmedUp_) warmUp();
  renderer_.render(buildFrame());
}

}  // namespace bt
