#include "level/Captions.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "level/PrefKeys.h"
#include "platform/camera/Camera.h"
#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

namespace bt {

void Captions::reflect(Reflector<Captions>& r) {
  r.field("lines", &Captions::lines).field("holdSeconds", &Captions::holdSeconds).field("fadeSeconds",
                                                                                        &Captions::fadeSeconds);
}

void Captions::show(std::string_view words, std::string_view direction) {
  std::string text(words);
  if (!direction.empty()) text += ", " + std::string(direction);
  const double now = world().time().time;
  // A repeat keeps its place: lines that jumped about each time a fight refreshed them would be hard to read.
  const auto same = std::find_if(shown_.begin(), shown_.end(), [&](const Line& l) { return l.words == words; });
  if (same != shown_.end()) {
    same->text = std::move(text);
    same->shownAt = now;
  } else {
    if (shown_.size() >= kMaxLines) {
      shown_.erase(std::min_element(shown_.begin(), shown_.end(),
                                    [](const Line& a, const Line& b) { return a.shownAt < b.shownAt; }));
    }
    shown_.push_back({std::string(words), std::move(text), now});
  }
  draw();
}

std::vector<std::string> Captions::shownLines() const {
  std::vector<std::string> out;
  for (const Line& l : shown_) out.push_back(l.text);
  return out;
}

void Captions::update() {
  const double now = world().time().time;
  // Switched off in the settings: nothing lingers.
  if (prefsOf(world()).getInt(keys::Captions) != 1) shown_.clear();
  std::erase_if(shown_, [&](const Line& l) { return now - l.shownAt >= double(holdSeconds); });
  draw();
}

void Captions::draw() {
  const double now = world().time().time;
  // A panel (pause, the end of the level) is read on its own; the lines wait behind it.
  const auto* ui = world().service<UiSystem>();
  const bool underPanel = ui && ui->anyPanelShown();
  // The last line sits at the bottom, nearest the edge the eye looks for it at.
  const std::size_t first = lines.size() - std::min(lines.size(), shown_.size());
  if (opaque_.size() != lines.size()) {
    // The scene's own alphas: a fading line goes down from these.
    opaque_.clear();
    for (const Ref<Text>& line : lines) {
      const Text* t = line.get();
      opaque_.push_back(t ? Vec2(t->color.a, t->outline.a) : Vec2(1.0f));
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Text* t = lines[i].get();
    if (!t) continue;
    if (i < first || underPanel) {
      t->gameObject().setActive(false);
      continue;
    }
    const Line& l = shown_[i - first];
    const float left = float(double(holdSeconds) - (now - l.shownAt));
    const float alpha = fadeSeconds > 0.0f ? std::clamp(left / fadeSeconds, 0.0f, 1.0f) : 1.0f;
    t->text = l.text;
    t->color.a = opaque_[i].x * alpha;
    t->outline.a = opaque_[i].y * alpha;
    t->gameObject().setActive(true);
  }
}

namespace captions {

std::string_view direction(const Vec3& eye, const Vec3& forward, const Vec3& source, float near) {
  const Vec2 to(source.x - eye.x, source.z - eye.z);
  Vec2 ahead(forward.x, forward.z);
  if (glm::length(to) < near || glm::length(ahead) < 1e-5f) return {};
  ahead = glm::normalize(ahead);
  // Looking down +Z, +X is on the right.
  const Vec2 right(ahead.y, -ahead.x);
  const float angle = glm::degrees(std::atan2(glm::dot(to, right), glm::dot(to, ahead)));
  if (std::abs(angle) <= 45.0f) return "ahead";
  if (std::abs(angle) >= 135.0f) return "behind";
  return angle > 0.0f ? "right" : "left";
}

namespace {
Captions* captionsOf(World& world) {
  if (prefsOf(world).getInt(keys::Captions) != 1) return nullptr;
  return world.findObjectOfType<Captions>();
}
}  // namespace

void say(World& world, std::string_view words) {
  if (Captions* c = captionsOf(world)) c->show(words, {});
}

void say(World& world, std::string_view words, const Vec3& from) {
  Captions* c = captionsOf(world);
  if (!c) return;
  const Camera* cam = Camera::current(world);
  c->show(words, cam ? direction(cam->transform().position(), cam->transform().forward(), from) : std::string_view{});
}

std::string_view creatureName(std::string_view objectName) {
  std::string lower(objectName);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
  if (lower.find("scorpion") != std::string::npos) return "Scorpion";
  if (lower.find("chicken") != std::string::npos) return "Chicken";
  return "Something";
}

}  // namespace captions

}  // namespace bt
