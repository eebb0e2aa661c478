#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/Bindings.h"
#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/input/TouchLayout.h"

namespace bt::input {
namespace {

// One rebind after another from the defaults; each row says what the card shows.
struct KeyStep {
  Action action;
  Key key;
  bool bound;
  const char* refusal;
};

TEST(BindingsTest, KeyRebindsAreRefusedWhenTheKeyIsTaken) {
  const std::vector<KeyStep> steps = {
      {Action::Jump, Key::Space, true, ""},                        // the key it has already
      {Action::Bite, Key::Space, false, "Space is used by Jump"},  // another action's
      {Action::Jump, Key::Up, false, "Up is used by Forward"},     // an arrow stays with its move
      {Action::Forward, Key::Up, true, ""},                        // ...and may be the move's own key too
      {Action::Eat, Key::Escape, false, "Escape is kept for Pause"},
      {Action::Eat, Key::Enter, false, "Enter is kept for the panels"},
      {Action::Eat, Key::F11, false, "F11 is kept for full screen"},
      {Action::Jump, Key::K, true, ""},
      {Action::Bite, Key::Space, true, ""},  // freed by the move before
      {Action::Sprint, Key::K, false, "K is used by Jump"},
  };
  Bindings b = Bindings::defaults();
  for (const KeyStep& s : steps) {
    SCOPED_TRACE(std::string(actionName(s.action)) + " to " + std::string(keyName(s.key)));
    const Bindings before = b;
    const BindResult r = bindKey(b, s.action, s.key);
    EXPECT_EQ(r.bound, s.bound);
    EXPECT_EQ(r.refusal, s.refusal);
    if (!s.bound) EXPECT_EQ(b, before);
    if (s.bound) EXPECT_EQ(b.key(s.action), s.key);
  }
}

TEST(BindingsTest, PadRebindsFollowTheSameRules) {
  Bindings b = Bindings::defaults();
  EXPECT_EQ(bindPad(b, Action::Eat, GamepadButton::A).refusal, "A is used by Jump");
  EXPECT_EQ(bindPad(b, Action::Eat, GamepadButton::Back).refusal, "Back is kept for Pause");
  EXPECT_EQ(bindPad(b, Action::Eat, GamepadButton::RightShoulder).refusal, "Right shoulder is used by Bite");
  EXPECT_TRUE(bindPad(b, Action::Eat, GamepadButton::LeftShoulder).bound);
  EXPECT_EQ(b.pad(Action::Eat), GamepadButton::LeftShoulder);
  EXPECT_EQ(b.key(Action::Eat), Key::E);  // the key is its own choice
}

// What the store holds reads back as it was chosen; damaged numbers never leave an action without a control.
TEST(BindingsTest, StoredChoicesReadBackAndDamageFallsBackToTheDefaults) {
  Bindings chosen = Bindings::defaults();
  ASSERT_TRUE(bindKey(chosen, Action::Jump, Key::K).bound);
  ASSERT_TRUE(bindKey(chosen, Action::Bite, Key::Space).bound);
  ASSERT_TRUE(bindPad(chosen, Action::Eat, GamepadButton::LeftShoulder).bound);
  const StoredBindings stored = toStored(chosen);
  EXPECT_EQ(stored.keys[static_cast<std::size_t>(Action::Forward)], 0);  // defaults are not written
  EXPECT_EQ(fromStored(stored), chosen);
  EXPECT_EQ(fromStored({}), Bindings::defaults());

  struct Damage {
    const char* what;
    StoredBindings stored;
    Bindings expected;
  };
  StoredBindings clash;  // Bite stored on W, which Forward keeps by default
  clash.keys[static_cast<std::size_t>(Action::Bite)] = static_cast<int>(Key::W) + 1;
  clash.pads[static_cast<std::size_t>(Action::Eat)] = static_cast<int>(GamepadButton::LeftShoulder) + 1;
  Bindings padKept = Bindings::defaults();
  padKept.pads[static_cast<std::size_t>(Action::Eat)] = GamepadButton::LeftShoulder;
  StoredBindings wild;
  wild.keys[0] = 9999;
  wild.pads[0] = -4;
  StoredBindings reserved;
  reserved.keys[static_cast<std::size_t>(Action::Jump)] = static_cast<int>(Key::Escape) + 1;
  const std::vector<Damage> cases = {
      {"a clash", clash, padKept},
      {"out of range", wild, Bindings::defaults()},
      {"a reserved key", reserved, Bindings::defaults()},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fromStored(c.stored), c.expected);
  }
}

// The words that teach the controls name the player's own, whole words only and in one pass.
TEST(BindingsTest, TeachingWordsNameTheChosenControls) {
  Bindings swapped = Bindings::defaults();
  ASSERT_TRUE(bindKey(swapped, Action::Jump, Key::K).bound);
  ASSERT_TRUE(bindKey(swapped, Action::Eat, Key::Space).bound);  // Space moved from Jump to Eat
  ASSERT_TRUE(bindKey(swapped, Action::Jump, Key::E).bound);     // and E from Eat to Jump
  ASSERT_TRUE(bindKey(swapped, Action::Sprint, Key::Q).bound);
  ASSERT_TRUE(bindPad(swapped, Action::Jump, GamepadButton::LeftShoulder).bound);
  struct Case {
    const char* text;
    bool pad;
    const char* expected;
  };
  const Case cases[] = {
      {"Press E to eat", false, "Press Space to eat"},
      {"Space jumps, Left Shift sprints, E eats", false, "E jumps, Q sprints, Space eats"},
      {"Walk with W A S D or the arrow keys", false, "Walk with W A S D or the arrow keys"},
      {"Eat Easter eggs with E.", false, "Eat Easter eggs with Space."},  // E inside a word stays
      {"A jumps and Y eats", true, "Left shoulder jumps and Y eats"},
      {"Press E to eat", true, "Press E to eat"},  // a pad's words leave the keys alone
  };
  for (const Case& c : cases) EXPECT_EQ(rebound(c.text, swapped, c.pad), c.expected) << c.text;
  EXPECT_EQ(rebound("Space jumps", Bindings::defaults(), false), "Space jumps");
}

TEST(BindingsTest, LeftHandedWordsTradeLeftAndRight) {
  EXPECT_EQ(leftHandedWords("Walk with the stick, drag on the right to look."),
            "Walk with the stick, drag on the left to look.");
  EXPECT_EQ(leftHandedWords("Right: the buttons; left: the stick"), "Left: the buttons; right: the stick");
  EXPECT_EQ(leftHandedWords("bright leftovers"), "bright leftovers");  // whole words only
}

// The kit reads the chosen keys: the new key drives the action and the old one no longer does.
TEST(BindingsTest, TheKitDrivesActionsFromTheChosenKeys) {
  TypeRegistry types;
  World world(WorldSettings{{}, &types});
  InputKit kit(world);
  Bindings b = Bindings::defaults();
  ASSERT_TRUE(bindKey(b, Action::Jump, Key::K).bound);
  ASSERT_TRUE(bindKey(b, Action::Forward, Key::I).bound);
  ASSERT_TRUE(bindPad(b, Action::Jump, GamepadButton::LeftShoulder).bound);
  kit.settings().bindings = b;
  struct Press {
    const char* what;
    Key key;
    GamepadButton pad;
    bool jump;
    float vertical;
  };
  const std::vector<Press> presses = {
      {"the new jump key", Key::K, GamepadButton::Count, true, 0.0f},
      {"the old jump key", Key::Space, GamepadButton::Count, false, 0.0f},
      {"the new forward key", Key::I, GamepadButton::Count, false, 1.0f},
      {"the old forward key", Key::W, GamepadButton::Count, false, 0.0f},
      {"the arrow, always", Key::Up, GamepadButton::Count, false, 1.0f},
      {"the new jump pad button", Key::Count, GamepadButton::LeftShoulder, true, 0.0f},
      {"the old jump pad button", Key::Count, GamepadButton::A, false, 0.0f},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.what);
    DeviceInput d;
    d.gamepadConnected = true;
    if (p.key != Key::Count) d.keys.press(p.key);
    if (p.pad != GamepadButton::Count) d.gamepad.press(p.pad);
    kit.setDeviceInput(d);
    kit.beginFrame(1.0f / 60.0f);
    EXPECT_EQ(kit.GetButton(kJump), p.jump);
    EXPECT_FLOAT_EQ(kit.GetAxis(kVertical), p.vertical);
    kit.setDeviceInput(DeviceInput{});
    kit.beginFrame(1.0f / 60.0f);
  }
}

}  // namespace
}  // namespace bt::input
