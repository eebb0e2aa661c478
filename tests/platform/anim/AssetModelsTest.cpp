// Every model the game ships must load and animate; a generator change that breaks one
// shows up here rather than as a missing creature in a level.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/ModelAsset.h"
#include "support/LogCapture.h"

namespace bt {
namespace {

// A NaN or infinity in one component carries into the sum, and opposite infinities add up to NaN,
// so one check covers all ten numbers.
bool finite(const NodeTransform& t) {
  const float sum = t.translation.x + t.translation.y + t.translation.z + t.rotation.x + t.rotation.y +
                    t.rotation.z + t.rotation.w + t.scale.x + t.scale.y + t.scale.z;
  return std::isfinite(sum);
}

TEST(AnimAssets, EveryShippedModelLoadsAndEveryClipPlays) {
  const char* assets = std::getenv("BT_ASSET_DIR");
  const std::filesystem::path dir = std::filesystem::path(assets ? assets : "") / "models";
  std::error_code ec;
  // The overload with an error code returns false for an unreadable path instead of throwing.
  // Without assets the test is skipped, not failed.
  if (!assets || !std::filesystem::is_directory(dir, ec)) GTEST_SKIP() << "no models in " << dir;
  test::LogCapture logs;
  int models = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const auto ext = entry.path().extension();
    if (ext != ".glb" && ext != ".gltf") continue;
    ++models;
    const ModelLoadResult r = loadModel(entry.path().string());
    // Must be an ASSERT, since the lines below use the loaded model.
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_FALSE(r.model()->nodes.empty()) << entry.path();
    for (const AnimationClip& clip : r.model()->clips) {
      // A new player per clip starts from the rest pose, so a bad value can be traced to the clip
      // named in the message.
      AnimationPlayer player(r.model());
      player.play(clip.name);
      // Ten steps of a seventh run to about 1.43 times the duration, so the frames around and
      // after the clip's end are covered too.
      for (int frame = 0; frame < 10; ++frame) player.update(clip.duration / 7.0);
      for (const NodeTransform& t : player.pose()) {
        ASSERT_TRUE(finite(t)) << entry.path() << " clip " << clip.name;
      }
    }
  }
  // A folder without models would otherwise pass with nothing checked.
  if (models == 0) GTEST_SKIP() << "no models in " << dir;
}

}  // namespace
}  // namespace bt
