/*
 * Keeps the player's choice of one key and one pad button per action: checks each rebind, turns
 * the set into numbers for storage and back, and rewrites help texts to name the chosen controls.
 * Keys and pad buttons share the same template code, which is handed the matching name table and
 * fixed-control rule. The same fixed rules judge a new binding and a stored set, so whatever a
 * rebind accepts also loads again. Names and slots are found by enum value, which makes the order
 * of the tables matter.
 */
#include "platform/input/Bindings.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace bt::input {

namespace {

constexpr std::string_view kActionNames[] = {"Forward", "Back", "Left", "Right", "Jump", "Sprint", "Bite", "Eat"};
// Only the length is checked here. The order must follow Action by hand, since actionName indexes
// the table with the enum's value.
static_assert(std::size(kActionNames) == kActionCount);

constexpr std::string_view kKeyNames[] = {
    "W", "A", "S", "D", "Q", "E", "R", "F", "J", "N", "M", "P",
    "Up", "Down", "Left", "Right",
    "Space", "Left Shift", "Right Shift", "Left Ctrl", "Tab", "Escape", "Enter", "Backspace",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "B", "C", "G", "H", "I", "K", "L", "O", "T", "U", "V", "X", "Y", "Z", "Left Alt", "Right Ctrl"};
// A key added to the enum without a name stops the build here, but two names in swapped places
// would not.
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count));

constexpr std::string_view kPadNames[] = {"A", "B", "X", "Y", "Left shoulder", "Right shoulder", "Start", "Back",
                                          "D-pad up", "D-pad down", "D-pad left", "D-pad right", "Left stick",
                                          "Right stick"};
static_assert(std::size(kPadNames) == static_cast<std::size_t>(GamepadButton::Count));

// A control with a set job. With an action, it may still be bound to that same action; without
// one, it can't be bound at all and `work` fills in the refusal.
struct Fixed {
  std::optional<Action> action;  // the action it stays with, or none: kept for other work
  std::string_view work;
};

// An empty result means the key is free to bind. Up may therefore become the key for Forward,
// while asking for it as Jump is refused.
std::optional<Fixed> fixedKey(Key k) {
  switch (k) {
    case Key::Up: return Fixed{Action::Forward, {}};
    case Key::Down: return Fixed{Action::Back, {}};
    case Key::Left: return Fixed{Action::Left, {}};
    case Key::Right: return Fixed{Action::Right, {}};
    case Key::Escape: return Fixed{std::nullopt, "Pause"};
    case Key::Enter: return Fixed{std::nullopt, "the panels"};
    case Key::F11: return Fixed{std::nullopt, "full screen"};
    default: return std::nullopt;
  }
}

std::optional<Fixed> fixedPad(GamepadButton b) {
  switch (b) {
    case GamepadButton::LeftStick: return Fixed{Action::Sprint, {}};
    case GamepadButton::RightShoulder: return Fixed{Action::Bite, {}};
    case GamepadButton::Back:
    case GamepadButton::Start: return Fixed{std::nullopt, "Pause"};
    default: return std::nullopt;
  }
}

// Nothing is written until every check has passed, so a refusal leaves the bindings as they were.
// A control held by another action is refused, not taken over: to swap two actions' keys, one must
// first move to a free key.
template <class Control, class Name, class FixedOf>
BindResult bind(std::array<Control, kActionCount>& slots, Action a, Control c, Name name, FixedOf fixedOf) {
  const auto i = static_cast<std::size_t>(a);
  // Choosing the control the action already has succeeds without a change.
  if (slots[i] == c) return {true, {}};
  if (const auto fixed = fixedOf(c)) {
    if (!fixed->action) return {false, std::string(name(c)) + " is kept for " + std::string(fixed->work)};
    if (*fixed->action != a) {
      return {false, std::string(name(c)) + " is used by " + std::string(actionName(*fixed->action))};
    }
  }
  // With the defaults, asking for Space as Sprint finds it in Jump's slot and answers "Space is
  // used by Jump".
  for (std::size_t j = 0; j < kActionCount; ++j) {
    if (j != i && slots[j] == c) {
      return {false, std::string(name(c)) + " is used by " + std::string(kActionNames[j])};
    }
  }
  slots[i] = c;
  return {true, {}};
}

}  // namespace

// These three lookups have no range check, so the enum's Count must not be passed in.
std::string_view actionName(Action a) { return kActionNames[static_cast<std::size_t>(a)]; }
std::string_view keyName(Key k) { return kKeyNames[static_cast<std::size_t>(k)]; }
std::string_view padName(GamepadButton b) { return kPadNames[static_cast<std::size_t>(b)]; }

Bindings Bindings::defaults() {
  Bindings b;
  // Listed in Action order: Forward, Back, Left, Right, Jump, Sprint, Bite, Eat. No control may
  // appear twice or break the fixed rules, because readSlots returns this set unchecked.
  b.keys = {Key::W, Key::S, Key::A, Key::D, Key::Space, Key::LeftShift, Key::J, Key::E};
  b.pads = {GamepadButton::DPadUp, GamepadButton::DPadDown, GamepadButton::DPadLeft, GamepadButton::DPadRight,
            GamepadButton::A,      GamepadButton::B,        GamepadButton::X,        GamepadButton::Y};
  return b;
}

BindResult bindKey(Bindings& b, Action a, Key key) { return bind(b.keys, a, key, keyName, fixedKey); }

BindResult bindPad(Bindings& b, Action a, GamepadButton button) {
  return bind(b.pads, a, button, padName, fixedPad);
}

// Works in two passes. The first fills each slot from its number or leaves the default; the second
// checks the finished set, as a default left in one slot can clash with a stored choice in
// another.
template <class Control, class FixedOf>
std::array<Control, kActionCount> readSlots(const std::array<std::int32_t, kActionCount>& stored,
                                            const std::array<Control, kActionCount>& defaults, FixedOf fixedOf) {
  std::array<Control, kActionCount> slots = defaults;
  for (std::size_t i = 0; i < kActionCount; ++i) {
    // Zero becomes -1 and fails the test, which keeps the default. A stored 7 becomes 6, which is
    // Key::R.
    if (const int v = stored[i] - 1; v >= 0 && v < static_cast<int>(Control::Count)) {
      slots[i] = static_cast<Control>(v);
    }
  }
  // Each choice was checked when it was made; a set that breaks the rules now was
  // damaged, and only the defaults are sure to reach every action.
  for (std::size_t i = 0; i < kActionCount; ++i) {
    const Control mine = slots[i];
    for (std::size_t j = 0; j < kActionCount; ++j) {
      // One clash drops the whole set, not just the two slots involved.
      if (j != i && slots[j] == mine) return defaults;
    }
    // A control kept for other work has no action, and an empty optional never equals an action,
    // so it is turned down here too.
    if (const auto fixed = fixedOf(mine); fixed && fixed->action != static_cast<Action>(i)) return defaults;
  }
  return slots;
}

// Keys and pad buttons are judged apart, so a damaged key set leaves good pad choices in place.
Bindings fromStored(const StoredBindings& s) {
  const Bindings defaults = Bindings::defaults();
  Bindings b;
  b.keys = readSlots(s.keys, defaults.keys, fixedKey);
  b.pads = readSlots(s.pads, defaults.pads, fixedPad);
  return b;
}

std::string rebound(std::string_view text, const Bindings& b, bool pad) {
  const Bindings defaults = Bindings::defaults();
  struct Swap {
    std::string_view from, to;
  };
  // Holds only the actions that differ from the defaults. The views point into the static name
  // tables and stay valid throughout.
  std::vector<Swap> swaps;
  for (std::size_t i = 0; i < kActionCount; ++i) {
    if (pad && b.pads[i] != defaults.pads[i]) swaps.push_back({padName(defaults.pads[i]), padName(b.pads[i])});
    if (!pad && b.keys[i] != defaults.keys[i]) swaps.push_back({keyName(defaults.keys[i]), keyName(b.keys[i])});
  }
  if (swaps.empty()) return std::string(text);
  // Longer names are tried first, so a short name can't match the start of a longer one.
  std::sort(swaps.begin(), swaps.end(), [](const Swap& a, const Swap& c) { return a.from.size() > c.from.size(); });
  auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const bool starts = i == 0 || !wordChar(text[i - 1]);
    const Swap* hit = nullptr;
    if (starts) {
      for (const Swap& sw : swaps) {
        const std::size_t end = i + sw.from.size();
        // The match is case-sensitive and must end at a word's edge: with Eat moved to K, "Press E
        // to eat" becomes "Press K to eat", and the E of "Enter" is left alone.
        if (text.substr(i, sw.from.size()) == sw.from && (end == text.size() || !wordChar(text[end]))) {
          hit = &sw;
          break;
        }
      }
    }
    if (hit) {
      // The new name goes straight to the output and is not searched again. If Eat moves to J and
      // Bite to E, each "E" turns into "J" and stays so.
      out += hit->to;
      i += hit->from.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

StoredBindings toStored(const Bindings& b) {
  const Bindings defaults = Bindings::defaults();
  StoredBindings s;
  for (std::size_t i = 0; i < kActionCount; ++i) {
    // A default is stored as 0, not as its own number, so a later change of defaults reaches
    // players who never chose another control. Eat on R is stored as 6 + 1 = 7.
    s.keys[i] = b.keys[i] == defaults.keys[i] ? 0 : static_cast<std::int32_t>(b.keys[i]) + 1;
    s.pads[i] = b.pads[i] == defaults.pads[i] ? 0 : static_cast<std::int32_t>(b.pads[i]) + 1;
  }
  return s;
}

}  // namespace bt::input
