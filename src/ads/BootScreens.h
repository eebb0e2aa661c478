#pragma once
// The boot screen controller as the consent flow sees it. GameLoad (src/boot)
// is the one implementation; it registers itself when created, and the
// registration reads as absent once its object is gone.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bt {

class BootScreens {
 public:
  virtual void ShowConsentLoading() = 0;
  virtual void ShowSplashLoading() = 0;
  virtual void HideConsentLoading() = 0;

  static BootScreens* current() { return owner_ ? screens_ : nullptr; }
  static void setCurrent(Ref<Component> owner, BootScreens* screens) {
    owner_ = owner;
    screens_ = screens;
  }

 protected:
  ~BootScreens() = default;

 private:
  static inline Ref<Component> owner_;
  static inline BootScreens* screens_ = nullptr;
};

}  // namespace bt
