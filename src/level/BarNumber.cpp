#include "level/BarNumber.h"

#include <cmath>
#include <string>

namespace bt {

void BarNumber::reflect(Reflector<BarNumber>& r) {
  r.field("bar", &BarNumber::bar).field("text", &BarNumber::text).field("full", &BarNumber::full);
}

void BarNumber::lateUpdate() {
  const Image* b = bar.get();
  Text* t = text.get();
  if (!b || !t) return;
  // Rounded up: a rabbit with a sliver of health left reads 1, not a dead 0.
  t->text = std::to_string(int(std::ceil(b->fillAmount() * full - 1e-3f)));
}

}  // namespace bt
