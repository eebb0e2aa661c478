/*
 * Checks which of two child models PlayerActive shows for a stored level and mode, and that the
 * animation and input components then work on the shown one. Each case writes the prefs, loads the
 * scene and runs a frame, since the choice is made as the components start. A second test covers
 * the list of characters, where just the first stays active.
 */
#include "PlayerTestSupport.h"
#include "level/PrefKeys.h"
#include "platform/world/Animation.h"
#include "player/PlayerActive.h"
#include "player/PlayerAnimationC.h"
#include "player/PlayerInputControllerC.h"

namespace bt::test {
namespace {

// The level control's object comes first, so PlayerActive starts before the
// character's components (the order the game scene uses).
std::string scene() {
  // Both components name the adult as mainModel and the kid starts inactive, so the kid cases pass
  // only if PlayerActive changes both the references and the active flags.
  return R"({ "id": "gm", "name": "GM", "components": [ { "type": "PlayerActive", "fields": {
          "Player": ["p1", "p2"], "PlayerModel": ["adult", "kid"] } } ] },
      )" + floorObject() + R"(,
      { "id": "p1", "name": "Player", "tag": "Player", "position": [0, 0.02, 0], "components": [
          { "type": "CharacterController", "fields": { "center": [0, 1, 0] } },
          { "type": "PlayerMove" },
          { "type": "PlayerAnimationC", "fields": { "mainModel": "adult", "runMaxAnimationSpeed": 1.5,
            "idle": "idle", "walk": "walk", "run": "run", "jump": "jump", "die": "die", "attack": "attack" } },
          { "type": "PlayerInputControllerC", "fields": { "mainModel": "adult" } } ],
        "children": [
          { "id": "adult", "name": "Adult", "components": [ { "type": "Model", "fields": { "model": "rabbit" } },
              { "type": "Animation", "fields": { "clip": "idle" } } ] },
          { "id": "kid", "name": "Kid", "active": false, "components": [
              { "type": "Model", "fields": { "model": "rabbit_kid" } },
              { "type": "Animation", "fields": { "clip": "idle" } } ] } ] },
      { "id": "p2", "name": "Spare", "tag": "Player", "position": [5, 0.02, 0] })";
}

struct ModelCase {
  int level;
  int mode;
  bool kid;
};

const ModelCase kCases[] = {
    {0, 0, false}, {10, 0, false}, {11, 0, true}, {12, 0, true}, {13, 0, true}, {14, 0, false},
    // Free mode still follows the stored level, not the free level's 15.
    {12, 1, true}, {9, 1, false},
};

struct ActiveCharacter : GameWorldTest {};

TEST_F(ActiveCharacter, TheKidsLevelsShowTheSecondModelAndPointTheClipsAtIt) {
  for (const auto& c : kCases) {
    SCOPED_TRACE("Level " + std::to_string(c.level) + " mode " + std::to_string(c.mode));
    // The old world goes before the prefs change, and the prefs are set before load(), so the new
    // components start with this case's values.
    world.reset();
    kit.reset();
    services.reset();
    prefs.setInt(keys::Level, c.level);
    prefs.setInt(keys::Mode, c.mode);
    load(scene());
    frames(1);
    auto& active = get<PlayerActive>("GM");
    EXPECT_EQ(active.ID, c.level);
    EXPECT_EQ(object("Adult").activeSelf(), !c.kid);
    EXPECT_EQ(object("Kid").activeSelf(), c.kid);
    GameObject& shown = object(c.kid ? "Kid" : "Adult");
    EXPECT_EQ(get<PlayerAnimationC>("Player").mainModel.get(), &shown);
    EXPECT_EQ(get<PlayerInputControllerC>("Player").mainModel.get(), &shown);
    // The run speed lands on the model that is shown.
    EXPECT_FLOAT_EQ(float(shown.getComponent<Animation>()->operator[]("run").speed), 1.5f);
    // Thirty frames are 0.5 s, enough for the walk clip to reach nearly full weight on the shown
    // model.
    input().setAxis("Vertical", 0.5f);
    frames(30);
    EXPECT_GT(shown.getComponent<Animation>()->operator[]("walk").weight(), 0.99f);
  }
}

TEST_F(ActiveCharacter, OnlyTheFirstCharacterIsEverShown) {
  load(scene());
  frames(1);
  auto& active = get<PlayerActive>("GM");
  EXPECT_TRUE(object("Player").activeSelf());
  // Spare is active in the scene text, so something has to switch it off: it is second in
  // PlayerActive's Player list.
  EXPECT_FALSE(object("Spare").activeSelf());
  EXPECT_EQ(active.activeplayer.get(), &object("Player").transform());
  EXPECT_EQ(active.ActivePlayer().get(), &object("Player").transform());
}

}  // namespace
}  // namespace bt::test
