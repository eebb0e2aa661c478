#pragma once
// Music and sound switches: the surviving menu music (MusicOn) and the
// settings panel of the other scenes (Setting_managment). "music" and "sound"
// hold 0 for on and 1 for off; each button's first child is its on-mark.
// Both panels also carry the look rows: the look speed and the invert switch,
// stored at once, and the touch stick's place; the app hands them to the input kit.
// And the difficulty switch, which the rabbit's side reads at every bite.

#include <string>

#include "level/Difficulty.h"
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"

namespace bt {

namespace look {
inline constexpr int kMinPercent = 25;
inline constexpr int kMaxPercent = 300;
inline constexpr int kStepPercent = 25;
// The stored look speed: absent, 0 or below reads as 100; kept within the range.
int sensitivity(PrefStore& prefs);
// Moves the speed by whole steps, from the nearest step of the stored value; stores and returns it.
int stepSensitivity(PrefStore& prefs, int steps);
bool inverted(PrefStore& prefs);
bool toggleInverted(PrefStore& prefs);
std::string speedLabel(int percent);  // "Look speed 100%"
std::string invertLabel(bool on);     // "Invert look: On"
// Writes both labels; either text may be absent.
void showRows(PrefStore& prefs, const Ref<Text>& speed, const Ref<Text>& invert);
// The touch stick: under the thumb (the default) or fixed where it is drawn.
bool fixedStick(PrefStore& prefs);
bool toggleFixedStick(PrefStore& prefs);
std::string stickLabel(bool fixed);  // "Stick: Fixed"
void showStick(PrefStore& prefs, const Ref<Text>& label);
}  // namespace look

std::string difficultyLabel(difficulty::Level level);  // "Difficulty: Gentle"
void showDifficulty(PrefStore& prefs, const Ref<Text>& label);

class MusicOn : public Component {
 public:
  static Ref<MusicOn> instance;
  Ref<Button> Music_b;
  Ref<Button> Sounds_b;
  Ref<Text> LookText;
  Ref<Text> InvertText;
  Ref<Text> StickText;
  Ref<Text> DifficultyText;

  static MusicOn* Instance() { return instance.get(); }

  void music_handle();
  void music_on();
  void music_off();
  void Sound_handle();
  void sound_on();
  void sound_off();
  void look_slower();
  void look_faster();
  void invert_handle();
  void stick_handle();
  void difficulty_handle();

  static void reflect(Reflector<MusicOn>& r);

 protected:
  void start() override;
};

class Setting_managment : public Component {
 public:
  Ref<Button> Music_b;
  Ref<Button> Sounds_b;
  Ref<AudioSource> Music_source;
  bool mainscene = false;
  Ref<Text> LookText;
  Ref<Text> InvertText;
  Ref<Text> StickText;
  Ref<Text> DifficultyText;

  void music_handle();
  void music_on();
  void music_off();
  void Sound_handle();
  void sound_on();
  void sound_off();
  void look_slower();
  void look_faster();
  void invert_handle();
  void stick_handle();
  void difficulty_handle();

  static void reflect(Reflector<Setting_managment>& r);

 protected:
  void start() override;
};

}  // namespace bt
