/*
 * Feeds parseCommandLine plain lists of arguments, without a program name, and reads back an error
 * string and an options struct. An empty error means the line was accepted, so the tests that pass
 * good options assert that first and compare fields only afterwards. Good values, refused lines,
 * defaults and numeric limits are checked in separate tests that share no state.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace bt {
namespace {

TEST(CommandLine, ReadsEveryOption) {
  auto p = parseCommandLine({"--data-dir", "/tmp/x", "--headless", "--scene", "MainScene", "--frames", "12",
                             "--seconds", "2.5", "--screenshot", "s.png", "--autoplay", "--offline", "--log", "l.txt"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.dataDir, "/tmp/x");
  EXPECT_TRUE(p.options.headless);
  EXPECT_EQ(p.options.scene, "MainScene");
  EXPECT_EQ(p.options.frames, 12);
  EXPECT_DOUBLE_EQ(*p.options.seconds, 2.5);
  EXPECT_EQ(p.options.screenshot, "s.png");
  EXPECT_TRUE(p.options.autoplay);
  EXPECT_TRUE(p.options.offline);
  EXPECT_EQ(p.options.logFile, "l.txt");
}

TEST(CommandLine, RejectsBadLines) {
  // Several rows sit just past a limit: 0.49 and 1.01 miss the 0.5 to 1 that the next test
  // accepts, and 4294967296 is one more than the largest seed accepted further down. "Auto" and
  // "Novice" show that these words are case-sensitive.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"}, {"--frames"}, {"--frames", "ten"}, {"--frames", "-1"}, {"--seconds", "nan"},
      {"--seconds", "1x"}, {"--scene", ""}, {"--data-dir"}, {"positional"},
      {"--render-scale"}, {"--render-scale", "0.49"}, {"--render-scale", "1.01"}, {"--render-scale", "nan"},
      {"--render-scale", "Auto"}, {"--render-scale", ""},
      {"--window"}, {"--window", "640"}, {"--window", "640x"}, {"--window", "319x240"}, {"--window", "640x239"},
      {"--window", "640x360x2"}, {"--window", "640x360px"}, {"--window", "99999x360"},
      {"--bot"}, {"--bot", "Novice"}, {"--bot", ""}, {"--seed"}, {"--seed", "-1"}, {"--seed", "x"},
      {"--seed", "4294967296"}, {"--seed", "1.5"}, {"--levels"}, {"--levels", "0"}, {"--levels", "two"},
  };
  for (const auto& args : bad) {
    // The message prints only the option's name, so a row must never be empty. EXPECT lets the
    // remaining rows run after a failure.
    EXPECT_NE(parseCommandLine(args).error, "") << args[0];
  }
}

TEST(CommandLine, RenderScaleIsAutoUnlessFixedWithinItsBounds) {
  EXPECT_FALSE(parseCommandLine({}).options.renderScale.has_value());
  const struct {
    std::vector<std::string> args;
    std::optional<float> scale;
  } cases[] = {
      {{"--render-scale", "auto"}, std::nullopt},
      {{"--render-scale", "0.5"}, 0.5f},
      {{"--render-scale", "1"}, 1.0f},
      {{"--render-scale", "0.75"}, 0.75f},
      {{"--render-scale", "0.6", "--render-scale", "auto"}, std::nullopt},  // the last one counts
  };
  for (const auto& c : cases) {
    const auto p = parseCommandLine(c.args);
    ASSERT_EQ(p.error, "") << c.args[1];
    // The fixed scales 0.5, 0.75 and 1 are exact in binary, so plain equality needs no tolerance.
    // No value stands for auto.
    EXPECT_EQ(p.options.renderScale, c.scale) << c.args[1];
  }
}

TEST(CommandLine, WindowSizeDefaultsTo1280x720) {
  const Options d = parseCommandLine({}).options;
  EXPECT_EQ(d.windowWidth, 1280);
  EXPECT_EQ(d.windowHeight, 720);
  const auto p = parseCommandLine({"--window", "640x360"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.windowWidth, 640);
  EXPECT_EQ(p.options.windowHeight, 360);
}

TEST(CommandLine, BotIsTheExpertWithSeedOneUnlessChosen) {
  const Options d = parseCommandLine({}).options;
  EXPECT_EQ(d.bot, "expert");
  EXPECT_EQ(d.seed, 1u);
  EXPECT_EQ(d.levels, 1);
  const auto p = parseCommandLine({"--autoplay", "--bot", "novice", "--seed", "4294967295", "--levels", "3"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.levels, 3);
  EXPECT_EQ(p.options.bot, "novice");
  EXPECT_EQ(p.options.seed, 4294967295u);
}

}  // namespace
}  // namespace bt
