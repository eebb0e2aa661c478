/*
 * Turns the local services' overlay items and the player notices into plain boxes and centred
 * texts, queued in each frame's UI list with a box ahead of the text that sits on it. Both parts
 * hook into the view as overlay callbacks and lay themselves out afresh from the current output
 * size, so a resize needs no extra handling. The notice text is decided once per callback from the
 * preference store and link opener, and its timing state lives in one object shared by the
 * callback and the world.
 */
#include "app/ServiceOverlay.h"

#include <chrono>
#include <cmath>
#include <memory>

#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/system/LinkOpener.h"

#include "platform/services/LocalServices.h"
#include "platform/view/SceneRenderer.h"

namespace bt {

namespace {
UiRect toUi(const OverlayRect& r) { return {r.x, r.y, r.w, r.h}; }

void label(RenderFrame& f, const OverlayRect& r, const std::string& s, float px, glm::vec4 colour, bool bold,
           TextAlignV v = TextAlignV::Middle) {
  UiText t;
  t.rect = toUi(r);
  t.text = s;
  t.pixelSize = px;
  t.color = colour;
  t.alignH = TextAlignH::Center;
  t.alignV = v;
  t.bold = bold;
  f.ui.push_back(std::move(t));
}

void box(RenderFrame& f, const OverlayRect& r, glm::vec4 colour) {
  UiImage i;
  i.rect = toUi(r);
  i.color = colour;
  f.ui.push_back(i);
}
}  // namespace

void addServiceOverlay(SceneRenderer& view, LocalServices& services) {
  // Under the services' own items: a test ad or dialog covers a notice, as it covers the game.
  addPlayerNotices(view);
  // The services are captured by reference, so they must outlive the last frame this view builds.
  view.addOverlay([&services](RenderFrame& f, SceneRenderer& v) {
    const glm::ivec2 size = v.renderer().outputSize();
    // The texts grow with the modal's rects and buttons.
    const float scale = ServiceScreen::layoutScale(float(size.x), float(size.y));
    for (const OverlayItem& item : services.overlay(float(size.x), float(size.y))) {
      switch (item.kind) {
        case OverlayItem::Kind::Banner: {
          box(f, item.rect, {0.93f, 0.93f, 0.88f, 0.96f});
          // Two pixels in on each side leave the pale box showing as a border: a 320x50 banner
          // gets a 316x46 centre.
          OverlayRect inner{item.rect.x + 2, item.rect.y + 2, item.rect.w - 4, item.rect.h - 4};
          box(f, inner, {0.2f, 0.45f, 0.75f, 0.95f});
          // The floor of 10 is applied last and beats the cap: a height of 50 gives 19, capped to
          // 18 at scale 1, but at scale 0.5 the cap of 9 is raised to 10.
          label(f, inner, item.title, std::max(10.0f, std::min(item.rect.h * 0.38f, 18.0f * scale)),
                {1, 1, 1, 1}, true);
          break;
        }
        case OverlayItem::Kind::FullScreenAd:
        case OverlayItem::Kind::ConsentDialog: {
          const bool ad = item.kind == OverlayItem::Kind::FullScreenAd;
          box(f, {0, 0, float(size.x), float(size.y)}, ad ? glm::vec4(0.05f, 0.07f, 0.12f, 0.97f)
                                                         : glm::vec4(0, 0, 0, 0.6f));
          if (!ad) box(f, item.rect, {0.97f, 0.97f, 0.95f, 1.0f});
          const OverlayRect r = ad ? OverlayRect{0, 0, float(size.x), float(size.y)} : item.rect;
          const glm::vec4 ink = ad ? glm::vec4(1, 1, 1, 1) : glm::vec4(0.1f, 0.1f, 0.12f, 1);
          label(f, {r.x, r.y + r.h * 0.18f, r.w, 60 * scale}, item.title, 40 * scale, ink, true);
          label(f, {r.x + r.w * 0.1f, r.y + r.h * 0.32f, r.w * 0.8f, r.h * 0.3f}, item.detail, 24 * scale, ink,
                false, TextAlignV::Top);
          // Rounding up keeps the count from reading 0 while time remains: 4.2 shows as "5 s".
          if (ad && item.countdown > 0.0f) {
            const std::string left = std::to_string(int(std::ceil(item.countdown))) + " s";
            label(f, {r.x, r.y + r.h * 0.62f, r.w, 40 * scale},
                  item.skippable ? "Your reward comes in " + left + ". Closing before then gives no reward."
                                 : "You can close this test ad in " + left,
                  22 * scale, {0.8f, 0.85f, 0.95f, 1}, false);
          } else if (ad && item.skippable) {
            label(f, {r.x, r.y + r.h * 0.62f, r.w, 40 * scale}, "Reward earned. You can close this ad.", 22 * scale,
                  {0.8f, 0.95f, 0.8f, 1}, false);
          }
          for (const OverlayButton& b : item.buttons) {
            box(f, b.rect, b.enabled ? glm::vec4(0.3f, 0.6f, 0.3f, 1) : glm::vec4(0.4f, 0.4f, 0.4f, 0.8f));
            label(f, b.rect, b.label, std::max(14.0f, b.rect.h * 0.36f), {1, 1, 1, 1}, true);
          }
          break;
        }
      }
    }
  });
}

std::string PlayerNotices::update(World& world, double now) {
  // Tested first, so the closing notice neither expires nor gives way to a later message.
  if (closing_) return kSavingAtClose;
  if (!saveNoticeGiven_) {
    if (auto* prefs = world.service<PrefStore>()) {
      const PrefSaveState st = prefs->saveState();
      if (!st.persistent || st.failedSaves > 0) {
        // Without this latch a lasting failure would push the deadline on at every call, and the
        // notice would stay up.
        saveNoticeGiven_ = true;
        text_ = st.retrying ? kSaveFailed : kNotSavedThisRun;
        until_ = now + kShowSeconds;
      }
    }
  }
  if (auto* links = world.service<LinkOpener>()) {
    // Runs after the save check, so a failed link replaces a save notice for good; of several
    // failed links, the last one shows.
    for (const std::string& address : links->takeFailedOpens()) {
      text_ = "Could not open " + address;
      until_ = now + kShowSeconds;
    }
  }
  if (now >= until_) text_.clear();
  return text_;
}

void addPlayerNotices(SceneRenderer& view) {
  auto notices = std::make_shared<PlayerNotices>();
  // The world gets a bare pointer; the callback below holds the owning copy, so the service is
  // valid only while the view keeps that callback.
  view.world().setService<PlayerNotices>(notices.get());
  view.addOverlay([notices](RenderFrame& f, SceneRenderer& v) {
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const std::string text = notices->update(v.world(), now);
    if (text.empty()) return;
    const glm::ivec2 size = v.renderer().outputSize();
    // The tighter side decides: 1920x720 gives 1.0, not 1.5. At 1280x720 the bar sits at x 192, y
    // 630, 896 wide and 56 high, 34 pixels above the bottom edge.
    const float scale = std::min(float(size.x) / 1280.0f, float(size.y) / 720.0f);
    const OverlayRect r{size.x * 0.15f, size.y - 90 * scale, size.x * 0.7f, 56 * scale};
    box(f, r, {0.12f, 0.1f, 0.08f, 0.9f});
    label(f, r, text, 22 * scale, {1.0f, 0.92f, 0.75f, 1}, true);
  });
}

}  // namespace bt
