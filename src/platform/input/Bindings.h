#pragma once
// Which key and which pad button drives each gameplay action, as the player set them.
//
// Every action has one key and one pad button of the player's choosing. A few
// extra controls stay put whatever the choice (the arrow keys move, the left
// mouse button bites, the pad's sticks move and look, a click of the left stick
// sprints, the right shoulder bites), and a few are kept for other work (Escape
// and the pad's Back pause, Enter and F11): binding any of these, or a control
// another action holds, is refused with a word saying why.
// Stored numbers are the enums' values plus one (0: the default), so the enums
// only ever grow at their ends.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input/DeviceInput.h"

namespace bt::input {

enum class Action : std::uint8_t { Forward, Back, Left, Right, Jump, Sprint, Bite, Eat, Count };
inline constexpr std::size_t kActionCount = static_cast<std::size_t>(Action::Count);

std::string_view actionName(Action a);  // "Forward", "Jump", ...
std::string_view keyName(Key k);        // "W", "Space", "Left Shift"
std::string_view padName(GamepadButton b);  // "A", "D-pad up", "Left shoulder"

struct Bindings {
  std::array<Key, kActionCount> keys{};
  std::array<GamepadButton, kActionCount> pads{};

  static Bindings defaults();
  [[nodiscard]] Key key(Action a) const { return keys[static_cast<std::size_t>(a)]; }
  [[nodiscard]] GamepadButton pad(Action a) const { return pads[static_cast<std::size_t>(a)]; }
  friend bool operator==(const Bindings&, const Bindings&) = default;
};

// The outcome of a rebind: done (or already so), or refused with the word the card shows.
struct BindResult {
  bool bound = false;
  std::string refusal;  // "Space is used by Jump", "Escape is kept for Pause"
};

BindResult bindKey(Bindings& b, Action a, Key key);
BindResult bindPad(Bindings& b, Action a, GamepadButton button);

// A text that names the default controls ("Press E to eat", "Space jumps, Left Shift sprints",
// "A jumps") with the player's own in their place: each whole-word name of a default key (or,
// with `pad`, pad button) whose action is bound elsewhere now, in one pass, so a swap reads right.
std::string rebound(std::string_view text, const Bindings& b, bool pad);

// As stored: one number per action for its key and one for its pad button; a
// number that is absent, out of range or clashing with another choice falls back
// to that action's default, so a damaged store never leaves an action unreachable.
struct StoredBindings {
  std::array<std::int32_t, kActionCount> keys{};
  std::array<std::int32_t, kActionCount> pads{};
};
Bindings fromStored(const StoredBindings& s);
StoredBindings toStored(const Bindings& b);

}  // namespace bt::input
