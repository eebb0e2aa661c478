#pragma once
// The settings card's second page ("Options") and its "Controls" page, the same
// in the menu and in a level: music and effects volumes, the text size, captions,
// reduce motion, the touch stick's size, opacity and side, and each gameplay
// action's key and pad button. Every choice is stored at once; the app hands the
// stored values to the mixer, the input kit and the UI each frame.
//
// The pages are sibling cards inside the settings panel's dim layer, so the game
// still sees its settings open while any of them shows.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Bindings.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"

namespace bt {

namespace options {
inline constexpr int kVolumeStep = 10;
// Stored volume in percent, 0..100 (absent: 100).
int volume(PrefStore& prefs, const char* key);
int stepVolume(PrefStore& prefs, const char* key, int steps);
// 100, 125 or 150.
int textSize(PrefStore& prefs);
int cycleTextSize(PrefStore& prefs);
// The touch stick's size (75..150) and opacity (25..100) in percent, each stepping by 25 and going round.
int stickSize(PrefStore& prefs);
int cycleStickSize(PrefStore& prefs);
int stickOpacity(PrefStore& prefs);
int cycleStickOpacity(PrefStore& prefs);
bool flag(PrefStore& prefs, const char* key);
bool toggle(PrefStore& prefs, const char* key);

input::Bindings bindings(PrefStore& prefs);
void storeBindings(PrefStore& prefs, const input::Bindings& b);

// A row's words: "Jump: Space / A".
std::string bindingLabel(const input::Bindings& b, input::Action a);
}  // namespace options

class OptionsPage : public Component {
 public:
  Ref<GameObject> SettingsCard;
  Ref<GameObject> OptionsCard;
  Ref<GameObject> ControlsCard;
  Ref<Text> MusicVolumeText;
  Ref<Text> EffectsVolumeText;
  Ref<Text> TextSizeText;
  Ref<Text> CaptionsText;
  Ref<Text> ReduceMotionText;
  Ref<Text> StickSizeText;
  Ref<Text> StickOpacityText;
  Ref<Text> LeftHandedText;
  Ref<Text> ControlsNote;               // "Press a key", a refusal, or the hint
  std::vector<Ref<Text>> BindingTexts;  // one per action, in input::Action order
  Ref<CanvasGroup> ControlsGroup;       // its rows rest while a key is awaited

  void show_options();
  void show_settings();
  void show_controls();
  void music_quieter();
  void music_louder();
  void effects_quieter();
  void effects_louder();
  void text_size_handle();
  void captions_handle();
  void reduce_motion_handle();
  void stick_size_handle();
  void stick_opacity_handle();
  void left_handed_handle();
  void remap(int action);
  void reset_controls();

  // The action waiting for its new key or pad button, or Count.
  [[nodiscard]] input::Action awaiting() const { return awaiting_; }

  static void reflect(Reflector<OptionsPage>& r);

 protected:
  void start() override;
  void update() override;
  void onDisable() override;

 private:
  void showAll();
  void showBindings();
  void stopWaiting();
  input::Action awaiting_ = input::Action::Count;
  int restFrames_ = 0;  // the rows stay at rest while the key that was taken is let go
  bool justAsked_ = false;  // the click that asked is no pointer press to cancel by
};

}  // namespace bt
