/*
 * Feeds load, play, stop and mute calls to an audio device and reads back what it recorded.
 * Loading a path gives an id, playing that id appends an event, and the tests compare the event
 * list, the current music and the log. Each test builds its own device, so ids and events don't
 * carry over.
 */
#include <gtest/gtest.h>

#include "platform/audio/NullAudioDevice.h"
#include "support/LogCapture.h"

namespace bt {
namespace {

TEST(DeviceNullAudioTest, RecordsEveryCallInOrder) {
  NullAudioDevice a;
  const ClipId jump = a.loadClip("sounds/jump.wav");
  const ClipId theme = a.loadClip("sounds/theme.wav");
  ASSERT_TRUE(jump.valid());
  EXPECT_EQ(a.loadClip("sounds/jump.wav"), jump);  // same path, same id
  EXPECT_NE(jump, theme);

  a.playMusic(theme, true, 0.5f);
  a.playOneShot(jump, 2.0f);   // clamped
  a.setMasterMute(true);
  a.playOneShot(jump, -1.0f);  // clamped
  a.stopMusic();

  // Five play, mute and stop calls leave four events: muting adds none of its own, but shows in
  // the muted flag of later ones, false in e[1] and true in e[2].
  const auto& e = a.events();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].kind, AudioEventKind::Music);
  EXPECT_EQ(e[0].clipPath, "sounds/theme.wav");
  EXPECT_TRUE(e[0].loop);
  EXPECT_FLOAT_EQ(e[0].volume, 0.5f);
  EXPECT_FLOAT_EQ(e[1].volume, 1.0f);
  EXPECT_FALSE(e[1].muted);
  EXPECT_FLOAT_EQ(e[2].volume, 0.0f);
  EXPECT_TRUE(e[2].muted);
  EXPECT_EQ(e[3].kind, AudioEventKind::StopMusic);
  for (std::size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i].order, i);
  EXPECT_EQ(a.playCount("sounds/jump.wav"), 2);
  EXPECT_TRUE(a.currentMusic().empty());
  EXPECT_TRUE(a.masterMuted());
}

TEST(DeviceNullAudioTest, NewMusicReplacesTheOld) {
  NullAudioDevice a;
  a.playMusic(a.loadClip("menu.wav"));
  a.playMusic(a.loadClip("level.wav"), false);
  EXPECT_EQ(a.currentMusic(), "level.wav");
  EXPECT_FALSE(a.events().back().loop);
}

TEST(DeviceNullAudioTest, UnknownClipsPlayNothing) {
  test::LogCapture logs;
  logs.expectError("empty clip path");
  NullAudioDevice a;
  EXPECT_FALSE(a.loadClip("").valid());
  a.playOneShot(ClipId{});
  // Neither 99 nor 7 was handed out, as the only load here failed. With the default id above, that
  // makes the three messages counted below.
  a.playOneShot(ClipId{99});
  a.playMusic(ClipId{7});
  EXPECT_TRUE(a.events().empty());
  EXPECT_TRUE(a.currentMusic().empty());
  EXPECT_EQ(logs.count("unknown clip id"), 3);
}

}  // namespace
}  // namespace bt
