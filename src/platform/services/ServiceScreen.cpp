#include "platform/services/ServiceScreen.h"

#include <algorithm>
#include <cmath>

namespace bt {

bool ServiceScreen::showModal(Modal modal) {
  if (modal_) return false;
  // Auto-dismiss presses an ad by the id "close", so an ad given no buttons gets one. A dialog
  // without buttons stays as it is, and auto-dismiss leaves it up.
  if (modal.kind == OverlayItem::Kind::FullScreenAd && modal.buttons.empty()) modal.buttons = {{"close", "Close"}};
  modal_ = Up{std::move(modal)};
  return true;
}

std::optional<OverlayItem::Kind> ServiceScreen::modalKind() const {
  if (!modal_) return std::nullopt;
  return modal_->modal.kind;
}

void ServiceScreen::setAutoDismiss(bool on, double autoAnswerSeconds) {
  autoDismiss_ = on;
  autoAnswerSeconds_ = std::max(0.0, autoAnswerSeconds);
}

// With a 5 second countdown and closeBeforeEnd false, a press at 4.9 seconds is refused and one at
// 5.0 goes through.
bool ServiceScreen::closeEnabled(const Up& up) const {
  if (up.modal.kind != OverlayItem::Kind::FullScreenAd) return true;
  return up.modal.closeBeforeEnd || up.elapsed >= up.modal.countdownSeconds;
}

void ServiceScreen::advance(double seconds) {
  if (!modal_) return;
  modal_->elapsed += std::max(0.0, seconds);
  if (modal_->modal.kind == OverlayItem::Kind::FullScreenAd && !modal_->watched &&
      modal_->elapsed >= modal_->modal.countdownSeconds) {
    modal_->watched = true;
    if (modal_->modal.onWatched) {
      // Called through a copy: the handler may press a button, which resets modal_ and would
      // destroy the function while it runs. For the same reason modal_ is tested again below.
      auto watched = modal_->modal.onWatched;
      watched();
    }
  }
  if (!autoDismiss_ || !modal_) return;
  if (modal_->modal.kind == OverlayItem::Kind::FullScreenAd) {
    if (modal_->watched) press("close");
  } else if (modal_->elapsed >= autoAnswerSeconds_ && !modal_->modal.buttons.empty()) {
    press(modal_->modal.buttons.front().first);
  }
}

bool ServiceScreen::press(std::string_view buttonId) {
  if (!modal_ || !closeEnabled(*modal_)) return false;
  const auto& buttons = modal_->modal.buttons;
  auto it = std::find_if(buttons.begin(), buttons.end(), [&](const auto& b) { return b.first == buttonId; });
  if (it == buttons.end()) return false;
  // Copied while the modal is still in place; `buttons` refers into modal_ and must not be used
  // after the move.
  const std::string id = it->first;
  Up up = std::move(*modal_);
  // Cleared first: the close handler may put the next modal up at once.
  modal_.reset();
  if (up.modal.onClosed) up.modal.onClosed(id, up.watched);
  return true;
}

bool ServiceScreen::back() {
  if (!modal_ || modal_->modal.kind != OverlayItem::Kind::FullScreenAd) return false;
  return press("close");
}

bool ServiceScreen::click(float x, float y, float screenW, float screenH) {
  auto item = modalItem(screenW, screenH);
  if (!item) return false;
  for (const auto& b : item->buttons) {
    if (b.enabled && b.rect.contains(x, y)) return press(b.id);
  }
  return false;
}

float ServiceScreen::layoutScale(float screenW, float screenH) {
  // The UI canvases' own blend of width and height (Canvas, matchWidthOrHeight 0.5), so the overlay's
  // buttons keep their size beside the game's on a phone's dense screen as on a desktop window.
  if (screenW <= 0.0f || screenH <= 0.0f) return 1.0f;
  return std::sqrt((screenW / 1280.0f) * (screenH / 720.0f));
}

std::optional<OverlayItem> ServiceScreen::modalItem(float screenW, float screenH) const {
  if (!modal_) return std::nullopt;
  const Modal& m = modal_->modal;
  OverlayItem item;
  item.kind = m.kind;
  item.title = m.title;
  item.detail = m.detail;
  // Sizes in the 1280 x 720 reference: 80 is 48 px on a phone held sideways (844 x 390), above the
  // 44 px a thumb needs.
  const float k = layoutScale(screenW, screenH);
  const float touch = 80.0f * k, margin = 16.0f * k;
  if (m.kind == OverlayItem::Kind::FullScreenAd) {
    item.rect = {0, 0, screenW, screenH};
    item.countdown = float(std::max(0.0, m.countdownSeconds - modal_->elapsed));
    item.skippable = m.closeBeforeEnd;
    if (item.skippable) {
      // One place and size from the first second to the last, so a press aimed at it as the reward
      // arrives still lands; until then it says that closing pays nothing.
      const float w = 260.0f * k;
      item.buttons.push_back({"close", item.countdown > 0.0f ? "Close: no reward" : "Close",
                              {screenW - w - margin, margin, w, touch}, true});
    } else {
      item.buttons.push_back({"close", "X", {screenW - touch - margin, margin, touch, touch}, closeEnabled(*modal_)});
    }
    return item;
  }
  const float w = std::min(640.0f * k, screenW * 0.9f), h = std::min(360.0f * k, screenH * 0.9f);
  item.rect = {(screenW - w) * 0.5f, (screenH - h) * 0.5f, w, h};
  const float n = float(m.buttons.size());
  const float gap = 24.0f * k;
  const float bw = std::min(280.0f * k, (w - 2.0f * margin - (n - 1.0f) * gap) / std::max(1.0f, n));
  float bx = item.rect.x + (w - (n * bw + (n - 1.0f) * gap)) * 0.5f;
  for (const auto& [id, label] : m.buttons) {
    item.buttons.push_back({id, label, {bx, item.rect.y + h - touch - 24.0f * k, bw, touch}, true});
    bx += bw + gap;
  }
  return item;
}

}  // namespace bt
