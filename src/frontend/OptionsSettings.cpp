/*
 * Keeps the player's options in the preference store and shows them on the settings cards. The
 * functions in options turn raw stored numbers into usable values and step or flip them; they hold
 * no state of their own. OptionsPage's option handlers call one of them and then redraw the labels
 * from the store, so the labels follow what is stored. Remapping spans several frames: remap sets
 * awaiting_ and rests the rows, then update takes the next press, stores a successful binding and
 * wakes the rows once the press is over.
 */
#include "frontend/OptionsSettings.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "frontend/Common.h"
#include "level/PrefKeys.h"
#include "platform/input/DeviceInput.h"

namespace bt {

namespace options {

namespace {
constexpr int kTextSizes[] = {100, 125, 150};

// Steps of 25 between `lo` and `hi`, the stored value (absent: 100) snapped into them.
int percentIn(PrefStore& prefs, const char* key, int lo, int hi) {
  const int v = prefs.getInt(key);
  // Adding 12 before the division rounds to the nearest step: 87 gives 99 / 25 * 25 = 75, while 88
  // gives 100. The clamp comes last, so a stored 60 rounds to 50 and is then lifted to 75 for the
  // stick size.
  return v <= 0 ? 100 : std::clamp((v + 12) / 25 * 25, lo, hi);
}

// Goes round past the top: the stick size runs 100, 125, 150, 75, 100. An absent opacity reads as
// 100, its top, so the first step takes it to 25.
int cyclePercent(PrefStore& prefs, const char* key, int lo, int hi) {
  const int now = percentIn(prefs, key, lo, hi);
  const int next = now >= hi ? lo : now + 25;
  prefs.setInt(key, next);
  return next;
}

std::string onOff(const char* what, bool on) { return std::string(what) + (on ? ": On" : ": Off"); }
std::string percentLabel(const char* what, int percent) { return std::string(what) + " " + std::to_string(percent) + "%"; }
void show(const Ref<Text>& label, const std::string& words) {
  if (Text* t = label.get()) t->text = words;
}
}  // namespace

// Volumes are stored one higher than their percent, so that a muted 0 is kept as 1 and differs
// from an absent value, read as 0. A stored 71 means 70%, and anything above 101 is held to 100.
int volume(PrefStore& prefs, const char* key) {
  const int stored = prefs.getInt(key);
  return stored <= 0 ? 100 : std::clamp(stored - 1, 0, 100);
}

int stepVolume(PrefStore& prefs, const char* key, int steps) {
  const int now = volume(prefs, key);
  // Rounds to the nearest ten before stepping, so a value off the grid returns to it: 47 becomes
  // 50, and one step up gives 60. At either end the clamp holds it.
  const int snapped = (now + kVolumeStep / 2) / kVolumeStep * kVolumeStep;
  const int next = std::clamp(snapped + steps * kVolumeStep, 0, 100);
  // The 1 added here is the one volume takes off; without it, a muted volume would come back as
  // 100.
  prefs.setInt(key, next + 1);
  return next;
}

// Accepts only the listed sizes: a stored 110 or an absent value reads as 100 rather than being
// rounded.
int textSize(PrefStore& prefs) {
  const int v = prefs.getInt(keys::TextSize);
  for (int s : kTextSizes) {
    if (v == s) return s;
  }
  return 100;
}

int cycleTextSize(PrefStore& prefs) {
  const int now = textSize(prefs);
  // A new entry in kTextSizes needs a change here too, since this steps by 25 and turns at 150.
  const int next = now >= 150 ? 100 : now + 25;
  prefs.setInt(keys::TextSize, next);
  return next;
}

int stickSize(PrefStore& prefs) { return percentIn(prefs, keys::StickSize, 75, 150); }
int cycleStickSize(PrefStore& prefs) { return cyclePercent(prefs, keys::StickSize, 75, 150); }
int stickOpacity(PrefStore& prefs) { return percentIn(prefs, keys::StickOpacity, 25, 100); }
int cycleStickOpacity(PrefStore& prefs) { return cyclePercent(prefs, keys::StickOpacity, 25, 100); }

// Anything but a stored 1 is off, so an option never touched starts off.
bool flag(PrefStore& prefs, const char* key) { return prefs.getInt(key) == 1; }

bool toggle(PrefStore& prefs, const char* key) {
  const bool on = !flag(prefs, key);
  prefs.setInt(key, on ? 1 : 0);
  return on;
}

// Gathers the key and pad codes by action index. storeBindings writes them under the same index,
// and the two must agree.
input::Bindings bindings(PrefStore& prefs) {
  input::StoredBindings s;
  for (std::size_t i = 0; i < input::kActionCount; ++i) {
    s.keys[i] = prefs.getInt(keys::KeyBindings[i]);
    s.pads[i] = prefs.getInt(keys::PadBindings[i]);
  }
  return input::fromStored(s);
}

void storeBindings(PrefStore& prefs, const input::Bindings& b) {
  const input::StoredBindings s = input::toStored(b);
  std::vector<PrefWrite> writes;
  for (std::size_t i = 0; i < input::kActionCount; ++i) {
    writes.push_back({keys::KeyBindings[i], s.keys[i]});
    writes.push_back({keys::PadBindings[i], s.pads[i]});
  }
  prefs.setInts(writes);  // one commit: a half-written swap would read as damage
}

std::string bindingLabel(const input::Bindings& b, input::Action a) {
  return std::string(input::actionName(a)) + ": " + std::string(input::keyName(b.key(a))) + " / " +
         std::string(input::padName(b.pad(a)));
}

}  // namespace options

namespace {
constexpr const char* kControlsHint = "Press a row, then its new key or pad button";
}

void OptionsPage::reflect(Reflector<OptionsPage>& r) {
  r.field("SettingsCard", &OptionsPage::SettingsCard)
      .field("OptionsCard", &OptionsPage::OptionsCard)
      .field("ControlsCard", &OptionsPage::ControlsCard)
      .field("MusicVolumeText", &OptionsPage::MusicVolumeText)
      .field("EffectsVolumeText", &OptionsPage::EffectsVolumeText)
      .field("TextSizeText", &OptionsPage::TextSizeText)
      .field("CaptionsText", &OptionsPage::CaptionsText)
      .field("ReduceMotionText", &OptionsPage::ReduceMotionText)
      .field("StickSizeText", &OptionsPage::StickSizeText)
      .field("StickOpacityText", &OptionsPage::StickOpacityText)
      .field("LeftHandedText", &OptionsPage::LeftHandedText)
      .field("ControlsNote", &OptionsPage::ControlsNote)
      .field("BindingTexts", &OptionsPage::BindingTexts)
      .field("ControlsGroup", &OptionsPage::ControlsGroup)
      .op("show_options", &OptionsPage::show_options)
      .op("show_settings", &OptionsPage::show_settings)
      .op("show_controls", &OptionsPage::show_controls)
      .op("music_quieter", &OptionsPage::music_quieter)
      .op("music_louder", &OptionsPage::music_louder)
      .op("effects_quieter", &OptionsPage::effects_quieter)
      .op("effects_louder", &OptionsPage::effects_louder)
      .op("text_size_handle", &OptionsPage::text_size_handle)
      .op("captions_handle", &OptionsPage::captions_handle)
      .op("reduce_motion_handle", &OptionsPage::reduce_motion_handle)
      .op("stick_size_handle", &OptionsPage::stick_size_handle)
      .op("stick_opacity_handle", &OptionsPage::stick_opacity_handle)
      .op("left_handed_handle", &OptionsPage::left_handed_handle)
      .op("remap", &OptionsPage::remap)
      .op("reset_controls", &OptionsPage::reset_controls);
}

void OptionsPage::start() {
  showAll();
  showBindings();
}

void OptionsPage::showAll() {
  PrefStore& prefs = prefsOf(world());
  using namespace options;
  if (Text* t = MusicVolumeText.get()) t->text = "Music " + std::to_string(volume(prefs, keys::MusicVolume)) + "%";
  if (Text* t = EffectsVolumeText.get()) {
    t->text = "Effects " + std::to_string(volume(prefs, keys::EffectsVolume)) + "%";
  }
  if (Text* t = TextSizeText.get()) t->text = "Text size " + std::to_string(textSize(prefs)) + "%";
  if (Text* t = CaptionsText.get()) t->text = std::string("Captions: ") + (flag(prefs, keys::Captions) ? "On" : "Off");
  if (Text* t = ReduceMotionText.get()) {
    t->text = std::string("Reduce motion: ") + (flag(prefs, keys::ReduceMotion) ? "On" : "Off");
  }
  if (Text* t = StickSizeText.get()) t->text = "Stick size " + std::to_string(stickSize(prefs)) + "%";
  if (Text* t = StickOpacityText.get()) t->text = "Stick opacity " + std::to_string(stickOpacity(prefs)) + "%";
  if (Text* t = LeftHandedText.get()) {
    t->text = std::string("Left-handed: ") + (flag(prefs, keys::LeftHanded) ? "On" : "Off");
  }
}

// Stops at the shorter of the label list and the action count, so a scene may list fewer labels
// than there are actions.
void OptionsPage::showBindings() {
  const input::Bindings b = options::bindings(prefsOf(world()));
  for (std::size_t i = 0; i < BindingTexts.size() && i < input::kActionCount; ++i) {
    if (Text* t = BindingTexts[i].get()) t->text = options::bindingLabel(b, static_cast<input::Action>(i));
  }
}

void OptionsPage::show_options() {
  // A remap still pending is dropped first, so a key pressed on another card cannot be bound.
  stopWaiting();
  frontend::setShown(SettingsCard, false);
  frontend::setShown(ControlsCard, false);
  frontend::setShown(OptionsCard, true);
  showAll();
}

void OptionsPage::show_settings() {
  stopWaiting();
  frontend::setShown(OptionsCard, false);
  frontend::setShown(ControlsCard, false);
  frontend::setShown(SettingsCard, true);
}

void OptionsPage::show_controls() {
  frontend::setShown(SettingsCard, false);
  frontend::setShown(OptionsCard, false);
  frontend::setShown(ControlsCard, true);
  if (Text* t = ControlsNote.get()) t->text = kControlsHint;
  showBindings();
}

// The handlers from here to left_handed_handle share one pattern: change the stored value, then
// redraw the option labels from the store.
void OptionsPage::music_quieter() {
  options::stepVolume(prefsOf(world()), keys::MusicVolume, -1);
  showAll();
}
void OptionsPage::music_louder() {
  options::stepVolume(prefsOf(world()), keys::MusicVolume, 1);
  showAll();
}
void OptionsPage::effects_quieter() {
  options::stepVolume(prefsOf(world()), keys::EffectsVolume, -1);
  showAll();
}
void OptionsPage::effects_louder() {
  options::stepVolume(prefsOf(world()), keys::EffectsVolume, 1);
  showAll();
}
void OptionsPage::text_size_handle() {
  options::cycleTextSize(prefsOf(world()));
  showAll();
}
void OptionsPage::captions_handle() {
  options::toggle(prefsOf(world()), keys::Captions);
  showAll();
}
void OptionsPage::reduce_motion_handle() {
  options::toggle(prefsOf(world()), keys::ReduceMotion);
  showAll();
}
void OptionsPage::stick_size_handle() {
  options::cycleStickSize(prefsOf(world()));
  showAll();
}
void OptionsPage::stick_opacity_handle() {
  options::cycleStickOpacity(prefsOf(world()));
  showAll();
}
void OptionsPage::left_handed_handle() {
  options::toggle(prefsOf(world()), keys::LeftHanded);
  showAll();
}

void OptionsPage::remap(int action) {
  if (action < 0 || action >= static_cast<int>(input::kActionCount)) return;
  awaiting_ = static_cast<input::Action>(action);
  justAsked_ = true;
  // With the rows at rest, an awaited Space or pad button is bound and does not also press a row.
  if (CanvasGroup* g = ControlsGroup.get()) g->interactable = false;
  restFrames_ = 0;
  if (Text* t = ControlsNote.get()) {
    t->text = "Press a key for " + std::string(input::actionName(awaiting_)) + " (tap to cancel)";
  }
}

void OptionsPage::reset_controls() {
  // Ends a pending remap first, or the next key press could still be bound over the defaults.
  stopWaiting();
  options::storeBindings(prefsOf(world()), input::Bindings::defaults());
  if (Text* t = ControlsNote.get()) t->text = "Controls reset";
  showBindings();
}

// Ends a remap at once, without the wait that update keeps before waking the rows. Count is the
// idle value.
void OptionsPage::stopWaiting() {
  awaiting_ = input::Action::Count;
  restFrames_ = 0;
  if (CanvasGroup* g = ControlsGroup.get()) g->interactable = true;
}

void OptionsPage::onDisable() {
  // Closing the settings from any page opens them next time on the first.
  stopWaiting();
  frontend::setShown(OptionsCard, false);
  frontend::setShown(ControlsCard, false);
  frontend::setShown(SettingsCard, true);
}

void OptionsPage::update() {
  const auto* in = world().service<const DeviceInput>();
  if (!in) return;
  auto anyOf = [](const auto& flags) { return std::any_of(flags.begin(), flags.end(), [](bool b) { return b; }); };
  if (awaiting_ == input::Action::Count) {
    // The key that was taken is let go, and one frame more, before the rows take presses again:
    // the panels press their buttons when Space or the pad's A comes up.
    CanvasGroup* g = ControlsGroup.get();
    if (!g || g->interactable) return;
    const bool held = anyOf(in->keys.heldNow) || anyOf(in->gamepad.heldNow) || anyOf(in->keys.releasedNow) ||
                      anyOf(in->gamepad.releasedNow);
    // A release still counts as held, so counting starts one frame after it: a release in frame 10
    // gives 0, frame 11 gives 1, and frame 12 gives 2 and wakes the rows.
    restFrames_ = held ? 0 : restFrames_ + 1;
    if (restFrames_ >= 2) g->interactable = true;
    return;
  }
  PrefStore& prefs = prefsOf(world());
  input::Bindings b = options::bindings(prefs);
  std::optional<input::BindResult> result;
  // The first press found wins, keys before pad buttons, so one frame binds at most one input.
  for (std::size_t i = 0; i < ButtonSet<Key>::kCount && !result; ++i) {
    if (in->keys.pressed(static_cast<Key>(i))) result = input::bindKey(b, awaiting_, static_cast<Key>(i));
  }
  for (std::size_t i = 0; i < ButtonSet<GamepadButton>::kCount && !result; ++i) {
    if (in->gamepad.pressed(static_cast<GamepadButton>(i))) {
      result = input::bindPad(b, awaiting_, static_cast<GamepadButton>(i));
    }
  }
  const bool pointer = anyOf(in->mouse.pressedNow) ||
                       std::any_of(in->touches.begin(), in->touches.end(),
                                   [](const Touch& t) { return t.phase == TouchPhase::Began; });
  // The first pointer press seen after remap only clears justAsked_, and a later one cancels. A
  // key or pad press in the same frame as a tap still counts, since a result takes precedence
  // below.
  const bool cancelled = pointer && !std::exchange(justAsked_, false);
  if (!result && !cancelled) return;
  const input::Action was = awaiting_;
  awaiting_ = input::Action::Count;  // the rows rest until the press is over (see above)
  restFrames_ = 0;
  if (Text* t = ControlsNote.get()) {
    if (!result) t->text = kControlsHint;
    else if (result->bound) t->text = std::string(input::actionName(was)) + " is set";
    else t->text = result->refusal;
  }
  // Stored before showBindings, which reads the store again and would otherwise show the old
  // binding.
  if (result && result->bound) options::storeBindings(prefs, b);
  showBindings();
}

}  // namespace bt
