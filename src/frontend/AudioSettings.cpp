/*
 * Ties the settings buttons to the preference store. Each handler changes the stored value first
 * or along with the widgets, and labels are then rebuilt from what the store holds, so the text
 * follows the saved state. The two components share the look and difficulty helpers and differ in
 * where their music source comes from: MusicOn uses the one on its own object, while
 * Setting_managment looks one up in start(). Both replay the stored switches through their on and
 * off methods at start, which brings marks and music source into line.
 */
#include "frontend/AudioSettings.h"

#include <algorithm>

#include "level/PrefKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

namespace bt {

namespace {
// Does nothing when the button is gone or has no child, so a panel may leave out either.
void setMark(const Ref<Button>& b, bool on) {
  if (Button* button = b.get()) {
    if (Transform* mark = button->transform().child(0)) mark->gameObject().setActive(on);
  }
}
void setSource(AudioSource* s, bool on) {
  if (s) s->setEnabled(on);
}
}  // namespace

namespace look {
// Out-of-range values are corrected only for the caller: a stored 10 reads as 25 and 900 as 300,
// and the store is left as it was.
int sensitivity(PrefStore& prefs) {
  const int stored = prefs.getInt(keys::LookSensitivity);
  return stored <= 0 ? 100 : std::clamp(stored, kMinPercent, kMaxPercent);
}

int stepSensitivity(PrefStore& prefs, int steps) {
  const int current = sensitivity(prefs);
  // Integer division rounds to the nearest step: 110 gives (110 + 12) / 25 = 4, so 100, while 113
  // gives 5, so 125. One step faster from 110 therefore lands on 125, not 135.
  const int snapped = (current + kStepPercent / 2) / kStepPercent * kStepPercent;
  // At either end further steps change nothing: 300 plus a step is still 300.
  const int next = std::clamp(snapped + steps * kStepPercent, kMinPercent, kMaxPercent);
  prefs.setInt(keys::LookSensitivity, next);
  return next;
}

// Only a stored 1 means inverted; other values read as off, and toggling one of them stores 1.
bool inverted(PrefStore& prefs) { return prefs.getInt(keys::InvertLook) == 1; }

bool toggleInverted(PrefStore& prefs) {
  const bool on = !inverted(prefs);
  prefs.setInt(keys::InvertLook, on ? 1 : 0);
  return on;
}

std::string speedLabel(int percent) { return "Look speed " + std::to_string(percent) + "%"; }
std::string invertLabel(bool on) { return std::string("Invert look: ") + (on ? "On" : "Off"); }

// Both labels are read back from the store, so call this after the change has been saved.
void showRows(PrefStore& prefs, const Ref<Text>& speed, const Ref<Text>& invert) {
  if (Text* t = speed.get()) t->text = speedLabel(sensitivity(prefs));
  if (Text* t = invert.get()) t->text = invertLabel(inverted(prefs));
}
// As with the invert switch, only a stored 1 counts as fixed.
bool fixedStick(PrefStore& prefs) { return prefs.getInt(keys::FixedStick) == 1; }

bool toggleFixedStick(PrefStore& prefs) {
  const bool fixed = !fixedStick(prefs);
  prefs.setInt(keys::FixedStick, fixed ? 1 : 0);
  return fixed;
}

std::string stickLabel(bool fixed) { return fixed ? "Stick: Fixed" : "Stick: Under thumb"; }

void showStick(PrefStore& prefs, const Ref<Text>& label) {
  if (Text* t = label.get()) t->text = stickLabel(fixedStick(prefs));
}
}  // namespace look

// Every level other than Gentle is labelled Normal, so a further level would need its own case
// here.
std::string difficultyLabel(difficulty::Level level) {
  return std::string("Difficulty: ") + (level == difficulty::Level::Gentle ? "Gentle" : "Normal");
}

void showDifficulty(PrefStore& prefs, const Ref<Text>& label) {
  if (Text* t = label.get()) t->text = difficultyLabel(difficulty::of(prefs));
}

Ref<MusicOn> MusicOn::instance;

// The registered names are separate strings: renaming a member in C++ doesn't change the name it
// is known by here.
void MusicOn::reflect(Reflector<MusicOn>& r) {
  r.field("Music_b", &MusicOn::Music_b)
      .field("Sounds_b", &MusicOn::Sounds_b)
      .field("LookText", &MusicOn::LookText)
      .field("InvertText", &MusicOn::InvertText)
      .field("StickText", &MusicOn::StickText)
      .field("DifficultyText", &MusicOn::DifficultyText)
      .op("difficulty_handle", &MusicOn::difficulty_handle)
      .op("stick_handle", &MusicOn::stick_handle)
      .op("look_slower", &MusicOn::look_slower)
      .op("look_faster", &MusicOn::look_faster)
      .op("invert_handle", &MusicOn::invert_handle)
      .op("music_handle", &MusicOn::music_handle)
      .op("music_on", &MusicOn::music_on)
      .op("music_off", &MusicOn::music_off)
      .op("Sound_handle", &MusicOn::Sound_handle)
      .op("sound_on", &MusicOn::sound_on)
      .op("sound_off", &MusicOn::sound_off);
}

void MusicOn::start() {
  PrefStore& prefs = prefsOf(world());
  // Any non-zero value means off. Going through music_on() or music_off() sets the source and the
  // mark together, and writes the value back as a plain 0 or 1.
  if (prefs.getInt(keys::Music) != 0) music_off(); else music_on();
  if (prefs.getInt(keys::Sound) != 0) sound_off(); else sound_on();
  look::showRows(prefs, LookText, InvertText);
  look::showStick(prefs, StickText);
  showDifficulty(prefs, DifficultyText);
  // The newest object wins: an earlier MusicOn is destroyed and this one takes its place. The
  // check has to come before instance is overwritten, or the older object could no longer be
  // found; comparing with this keeps a repeated start from destroying itself.
  if (MusicOn* other = instance.get(); other && other != this) world().destroy(other->gameObject());
  instance = ref<MusicOn>();
  world().dontDestroyOnLoad(gameObject());
}

void MusicOn::music_handle() {
  auto* s = gameObject().getComponent<AudioSource>();
  if (s && s->enabled()) music_off(); else music_on();
}
void MusicOn::music_on() {
  setSource(gameObject().getComponent<AudioSource>(), true);
  setMark(Music_b, true);
  prefsOf(world()).setInt(keys::Music, 0);
}
void MusicOn::music_off() {
  setSource(gameObject().getComponent<AudioSource>(), false);
  setMark(Music_b, false);
  prefsOf(world()).setInt(keys::Music, 1);
}
// Sounds have no source here, so the stored switch alone decides which way to go, and only it and
// the mark change.
void MusicOn::Sound_handle() {
  if (prefsOf(world()).getInt(keys::Sound) != 0) sound_on(); else sound_off();
}
void MusicOn::sound_on() {
  setMark(Sounds_b, true);
  prefsOf(world()).setInt(keys::Sound, 0);
}
void MusicOn::sound_off() {
  setMark(Sounds_b, false);
  prefsOf(world()).setInt(keys::Sound, 1);
}
// Saves first and redraws second, since showRows() reads the speed from the store.
void MusicOn::look_slower() {
  look::stepSensitivity(prefsOf(world()), -1);
  look::showRows(prefsOf(world()), LookText, InvertText);
}
void MusicOn::look_faster() {
  look::stepSensitivity(prefsOf(world()), 1);
  look::showRows(prefsOf(world()), LookText, InvertText);
}
void MusicOn::invert_handle() {
  look::toggleInverted(prefsOf(world()));
  look::showRows(prefsOf(world()), LookText, InvertText);
}
void MusicOn::stick_handle() {
  look::toggleFixedStick(prefsOf(world()));
  look::showStick(prefsOf(world()), StickText);
}
// The label is worked out again from the store after the toggle rather than from a value kept
// here.
void MusicOn::difficulty_handle() {
  difficulty::toggle(prefsOf(world()));
  showDifficulty(prefsOf(world()), DifficultyText);
}

// Unlike MusicOn, this also registers Music_source and mainscene, which start() uses to settle
// whose music the panel controls.
void Setting_managment::reflect(Reflector<Setting_managment>& r) {
  r.field("Music_b", &Setting_managment::Music_b)
      .field("Sounds_b", &Setting_managment::Sounds_b)
      .field("Music_source", &Setting_managment::Music_source)
      .field("mainscene", &Setting_managment::mainscene)
      .field("LookText", &Setting_managment::LookText)
      .field("InvertText", &Setting_managment::InvertText)
      .field("StickText", &Setting_managment::StickText)
      .field("DifficultyText", &Setting_managment::DifficultyText)
      .op("difficulty_handle", &Setting_managment::difficulty_handle)
      .op("stick_handle", &Setting_managment::stick_handle)
      .op("look_slower", &Setting_managment::look_slower)
      .op("look_faster", &Setting_managment::look_faster)
      .op("invert_handle", &Setting_managment::invert_handle)
      .op("music_handle", &Setting_managment::music_handle)
      .op("music_on", &Setting_managment::music_on)
      .op("music_off", &Setting_managment::music_off)
      .op("Sound_handle", &Setting_managment::Sound_handle)
      .op("sound_on", &Setting_managment::sound_on)
      .op("sound_off", &Setting_managment::sound_off);
}

void Setting_managment::start() {
  // With mainscene unset the panel controls the AudioSource on its own object; with it set, the
  // one on the surviving MusicOn. When neither is found, Music_source keeps whatever it held. This
  // must come before the switches are applied below, because music_on() and music_off() act on
  // Music_source.
  if (!mainscene) {
    if (auto* own = gameObject().getComponent<AudioSource>()) Music_source = own->ref<AudioSource>();
  } else if (MusicOn* menu = MusicOn::Instance()) {
    if (auto* s = menu->gameObject().getComponent<AudioSource>()) Music_source = s->ref<AudioSource>();
  }
  PrefStore& prefs = prefsOf(world());
  if (prefs.getInt(keys::Music) != 0) music_off(); else music_on();
  if (prefs.getInt(keys::Sound) != 0) sound_off(); else sound_on();
  look::showRows(prefs, LookText, InvertText);
  look::showStick(prefs, StickText);
  showDifficulty(prefs, DifficultyText);
}

void Setting_managment::music_handle() {
  // Without the menu's music (a level started on its own) the stored switch says what is on.
  AudioSource* s = Music_source.get();
  // With a source, its enabled state decides, even if the store disagrees. With none, a stored 1
  // reads as off, so the press turns music on: the mark shows and 0 is saved, while setSource()
  // skips the missing source.
  const bool on = s ? s->enabled() : prefsOf(world()).getInt(keys::Music) == 0;
  if (on) music_off(); else music_on();
}
void Setting_managment::music_on() {
  setSource(Music_source.get(), true);
  setMark(Music_b, true);
  prefsOf(world()).setInt(keys::Music, 0);
}
// The mark and the stored value change even when there is no source to disable, so the choice is
// kept for the next start().
void Setting_managment::music_off() {
  log::info("music_off_game");
  setSource(Music_source.get(), false);
  setMark(Music_b, false);
  prefsOf(world()).setInt(keys::Music, 1);
}
// Decided by the store alone, as in MusicOn, so both panels agree on the state whichever one
// changed it last.
void Setting_managment::Sound_handle() {
  if (prefsOf(world()).getInt(keys::Sound) != 0) sound_on(); else sound_off();
}
void Setting_managment::sound_on() {
  setMark(Sounds_b, true);
  prefsOf(world()).setInt(keys::Sound, 0);
}
void Setting_managment::sound_off() {
  setMark(Sounds_b, false);
  prefsOf(world()).setInt(keys::Sound, 1);
}

void Setting_managment::look_slower() {
  look::stepSensitivity(prefsOf(world()), -1);
  look::showRows(prefsOf(world()), LookText, InvertText);
}
// Steps the same stored speed as MusicOn's button, so a change made in one panel is picked up by
// the other when it next draws its rows.
void Setting_managment::look_faster() {
  look::stepSensitivity(prefsOf(world()), 1);
  look::showRows(prefsOf(world()), LookText, InvertText);
}
void Setting_managment::invert_handle() {
  look::toggleInverted(prefsOf(world()));
  look::showRows(prefsOf(world()), LookText, InvertText);
}
// Only the stored choice and this panel's label change here.
void Setting_managment::stick_handle() {
  look::toggleFixedStick(prefsOf(world()));
  look::showStick(prefsOf(world()), StickText);
}
// Toggle first, then label: showDifficulty() asks the store for the level, so the other order
// would show the old one.
void Setting_managment::difficulty_handle() {
  difficulty::toggle(prefsOf(world()));
  showDifficulty(prefsOf(world()), DifficultyText);
}

}  // namespace bt
