/*
 * Runs a single coroutine from start that appends Statement to MyText with a click for each
 * character, then stops the game clock.
 */
#include "missions/T_Text.h"

#include "level/PrefKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/scene/AudioSource.h"

namespace bt {

void T_Text::reflect(Reflector<T_Text>& r) {
  r.field("Statement", &T_Text::Statement)
      .field("MyText", &T_Text::MyText)
      .field("clip", &T_Text::clip)
      .field("Gm", &T_Text::Gm)
      .op("ButtonClick", &T_Text::ButtonClick);
}

void T_Text::start() {
  if (GameManager* gm = Gm.get()) Statement = gm->InfoString;
  StartCoroutine(Typing());
}

Routine T_Text::Typing() {
  for (std::size_t i = 0; i < Statement.size(); ++i) {
    // Appends, so text already in MyText stays in front. At 0.04 s each, 50 characters take about
    // 2 s.
    if (Text* t = MyText.get()) t->text += Statement[i];
    ButtonClick();
    co_await WaitSeconds{0.04f};
  }
  co_await WaitSeconds{3.0f};
  world().setTimeScale(0.0f);
}

void T_Text::ButtonClick() {
  // The click plays only while the Sound preference is 0.
  if (!clip || prefsOf(world()).getInt(keys::Sound) != 0) return;
  if (auto* source = gameObject().getComponent<AudioSource>()) source->PlayOneShot(clip, 0.3f);
}

}  // namespace bt
