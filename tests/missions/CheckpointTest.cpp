#include <cmath>

#include <glm/glm.hpp>

#include "level/GameManager.h"
#include "missions/ActionPrompt.h"
#include "missions/DirectionCheckpoint.h"
#include "platform/camera/Camera.h"
#include "platform/input/InputKit.h"
#include "platform/scene/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/world/Animation.h"
#include "player/PlayerTestSupport.h"

namespace bt::test {
namespace {

// One checkpoint of a test level. The name doubles as the object's id, which is how another
// checkpoint's NextParticle refers to it, so names must differ within a level.
struct CheckpointData {
  std::string name;
  Vec3 at;
  std::string fields;  // extra DirectionCheckpoint fields, each starting with a comma
  bool active = true;
};

// A checkpoint volume (2 m cube standing on y 0) with its marker.
std::string checkpoint(const CheckpointData& c) {
  // The object is raised by one metre because the box is centred on it: with a height of 2 it then
  // spans y 0 to 2, where the player's capsule stands.
  return R"({ "id": ")" + c.name + R"(", "name": ")" + c.name + R"(", "active": )" + (c.active ? "true" : "false") +
         R"(, "position": )" + vec(c.at + Vec3(0, 1, 0)) + R"(, "components": [
      { "type": "BoxCollider", "fields": { "isTrigger": true, "size": [2, 2, 2] } },
      { "type": "ParticleSystem", "fields": { "emissionRate": 20 } },
      { "type": "DirectionCheckpoint", "fields": { "GM": "gm", "mainModel": "model", "PlayerCanvas": "indicator")" +
         c.fields + " } } ] }";
}

// The level control with its success sequence, the joystick, an action button,
// the player (success camera, indicator canvas, model) and a follower.
std::string level() {
  return R"({ "id": "gm", "name": "GM", "components": [
        { "type": "GameManager", "fields": { "Joystick": "joy", "Player": "player" } },
        { "type": "CLProgress" }, { "type": "TriggerScript" } ] },
    { "id": "joy", "name": "Joystick" },
    { "id": "action", "name": "Action", "active": false, "components": [ { "type": "Button" } ] },
    { "id": "player", "name": "Player", "tag": "Player", "position": [0, 0, -20], "components": [
        { "type": "CharacterController", "fields": { "center": [0, 1, 0] } },
        { "type": "AudioSource", "fields": { "playOnAwake": false } } ],
      "children": [
        { "name": "SuccessCam", "active": false },
        { "id": "indicator", "name": "Indicator", "active": false, "components": [ { "type": "Canvas" } ],
          "children": [ { "name": "Frame", "children": [ { "name": "Fill", "components": [ { "type": "Image" } ] } ] } ] },
        { "id": "model", "name": "Model", "components": [ { "type": "Model", "fields": { "model": "rabbit" } },
            { "type": "Animation", "fields": { "clip": "idle" } } ] },
        { "id": "mouth", "name": "Mouth", "position": [0, 0.5, 0.4] } ] },
    { "name": "Camera", "position": [0, 2.5, 2], "rotation": [15, 0, 0], "components": [ { "type": "Camera" } ] },
    { "name": "Hud", "components": [ { "type": "Canvas" } ], "children": [
        { "id": "prompt", "name": "Prompt", "active": false, "components": [
            { "type": "ActionPrompt", "fields": { "label": "label", "text": "label" } } ],
          "children": [ { "id": "label", "name": "PromptLabel", "components": [
            { "type": "RectTransform", "fields": { "sizeDelta": [300, 50] } }, { "type": "Text" } ] } ] } ] },
    { "name": "Mate", "tag": "Ally", "position": [0, 0, 20], "components": [
        { "type": "CapsuleCollider", "fields": { "center": [0, 1, 0] } } ] },
    { "id": "on", "name": "OnObject", "active": false },
    { "id": "item1", "name": "Item1", "active": false },
    { "id": "item2", "name": "Item2" })";
}

// Begins with a comma because it is appended to the checkpoint's own fields; further fields can
// follow it in the same way.
const char* kFood = R"(, "Eating": true, "ActionAnim": "eat", "EatSound": "eat", "ActionButton": "action")";

struct Checkpoints : GameWorldTest {
  // The checkpoints are added as siblings after the shared objects. The joystick is switched on by
  // hand, after two frames of start-up, so that a later test can see it go.
  void build(const std::vector<CheckpointData>& cps) {
    std::string s = level();
    for (const auto& c : cps) s += "," + checkpoint(c);
    load(s);
    frames(2);
    object("Joystick").setActive(true);  // as if play had begun
  }
  // The jump alone triggers nothing that a test could see; the frame after it lets the world
  // notice the overlap and run the trigger callbacks.
  void walkTo(const std::string& who, Vec3 p) {
    object(who).transform().setPosition(p);
    frames(1);
  }
  void enter(Vec3 p) { walkTo("Player", p); }
  void leave() { walkTo("Player", {0, 0, -20}); }
  bool shown(const std::string& name) { return object(name).activeSelf(); }
  bool exists(const std::string& name) { return find(name) != nullptr; }
  Button& action() { return get<Button>("Action"); }
  Image& fill() { return get<Image>("Fill"); }
  GameManager& gm() { return get<GameManager>("GM"); }
};

// CP2 starts inactive, so seeing it shown proves the handover. With no ActionButton field there is
// nothing to press, and entering is enough.
TEST_F(Checkpoints, WithoutAnActionButtonTheTaskRunsOnEntryAndHandsOver) {
  build({{"CP1", {10, 0, 0}, R"(, "NextParticle": "CP2", "OnObject": "on", "OnItems": ["item1"], "OffItems": ["item2"])"},
         {"CP2", {20, 0, 0}, "", false}});
  enter({10, 0, 0});
  EXPECT_TRUE(shown("OnObject"));
  EXPECT_TRUE(shown("Item1"));
  EXPECT_FALSE(shown("Item2"));
  EXPECT_TRUE(shown("CP2"));
  EXPECT_FALSE(exists("CP1"));  // removed at the end of that frame
}

// Mate passes through both kinds of checkpoint, the one that acts on entry and the one that offers
// the button, because each has its own way of reacting.
TEST_F(Checkpoints, SomethingThatIsNotThePlayerChangesNothing) {
  build({{"CP1", {10, 0, 0}, R"(, "NextParticle": "CP2", "OnObject": "on")"},
         {"CP3", {0, 0, 10}, std::string(kFood) + R"(, "NextParticle": "CP2")"},
         {"CP2", {20, 0, 0}, "", false}});
  walkTo("Mate", {10, 0, 0});
  walkTo("Mate", {0, 0, 10});
  frames(2);
  EXPECT_TRUE(exists("CP1"));
  EXPECT_TRUE(exists("CP3"));
  EXPECT_FALSE(shown("OnObject"));
  EXPECT_FALSE(shown("CP2"));
  EXPECT_FALSE(shown("Action"));
  // The field is filled by the player's entry, so null here means that Mate was not taken for the
  // player.
  EXPECT_EQ(get<DirectionCheckpoint>("CP1").Player.get(), nullptr);
}

TEST_F(Checkpoints, TheButtonFollowsThePlayerInAndOutAndOnePressRunsTheTaskOnce) {
  build({{"CP1", {10, 0, 0}, std::string(kFood) + R"(, "NextParticle": "CP2")"}, {"CP2", {20, 0, 0}, "", false}});
  enter({10, 0, 0});
  EXPECT_TRUE(shown("Action"));
  EXPECT_EQ(get<DirectionCheckpoint>("CP1").Player.get(), &object("Player"));
  leave();
  EXPECT_FALSE(shown("Action"));
  enter({10, 0, 0});
  EXPECT_TRUE(shown("Action"));
  // Two entries have shown the button twice, but the sound belongs to the press and must not have
  // played yet.
  EXPECT_EQ(oneShots("eat"), 0);
  ASSERT_TRUE(action().click());
  EXPECT_FALSE(shown("Action"));
  EXPECT_EQ(oneShots("eat"), 1);
  EXPECT_TRUE(shown("CP2"));
  // The press happens between frames, so the checkpoint is still there right after it and needs
  // one more frame to be removed.
  frames(1);
  EXPECT_FALSE(exists("CP1"));
}

TEST_F(Checkpoints, APressBelongsToTheCheckpointThePlayerStandsIn) {
  // Two chains share the action button; the player looked at A, then went to B.
  build({{"A", {10, 0, 0}, std::string(kFood) + R"(, "NextParticle": "A2")"}, {"A2", {10, 0, 10}, "", false},
         {"B", {-10, 0, 0}, std::string(kFood) + R"(, "NextParticle": "B2")"}, {"B2", {-10, 0, 10}, "", false}});
  // A is visited first on purpose: had it kept its hold on the shared button after the player
  // left, the press in B would run A's task as well, giving two sounds and showing A2.
  enter({10, 0, 0});
  leave();
  enter({-10, 0, 0});
  ASSERT_TRUE(action().click());
  EXPECT_EQ(oneShots("eat"), 1);
  EXPECT_TRUE(shown("B2"));
  EXPECT_FALSE(shown("A2"));
  frames(1);
  EXPECT_TRUE(exists("A"));
  EXPECT_FALSE(exists("B"));
  // A still answers once the player is back in it.
  enter({10, 0, 0});
  ASSERT_TRUE(action().click());
  EXPECT_TRUE(shown("A2"));
}

// ActionAnim is what turns the food effects on. The flags and the sound name are set here without
// it, and the handover must still happen.
TEST_F(Checkpoints, WithoutAnActionClipThereIsNoSoundIndicatorClipOrJoystickChange) {
  build({{"CP1", {10, 0, 0},
          R"(, "Eating": true, "Drinking": true, "EatSound": "eat", "NextParticle": "CP2", "OnObject": "on")"},
         {"CP2", {20, 0, 0}, "", false}});
  enter({10, 0, 0});
  EXPECT_EQ(oneShots("eat"), 0);
  EXPECT_FALSE(shown("Indicator"));
  EXPECT_FALSE(get<Animation>("Model").IsPlaying("eat"));
  EXPECT_TRUE(shown("Joystick"));
  EXPECT_TRUE(shown("OnObject"));
  EXPECT_TRUE(shown("CP2"));
  // Five seconds reach past the four after which a joystick change would have been undone, so a
  // delayed change would show here too.
  until(now(), 5.0);
  EXPECT_TRUE(shown("Joystick"));
}

struct IndicatorCase {
  const char* what;
  const char* flags;
  Color color;
};

TEST_F(Checkpoints, TheIndicatorShowsThreeSecondsAndTheJoystickIsGoneForFour) {
  const IndicatorCase cases[] = {
      {"food", R"(, "Eating": true)", {0, 1, 0, 1}},
      {"water", R"(, "Drinking": true)", {0, 0, 1, 1}},
      {"both: blue wins", R"(, "Eating": true, "Drinking": true)", {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row loads a whole new level, so the previous one is taken down first, the world ahead
    // of the kit and services.
    world.reset();
    kit.reset();
    services.reset();
    audio.clearEvents();
    build({{"CP1", {10, 0, 0}, std::string(c.flags) + R"(, "ActionAnim": "eat", "NextParticle": "CP2")"},
           {"CP2", {20, 0, 0}, "", false}});
    // A fill other than zero is needed for the later check: only then does reading 0 at three
    // seconds show that the checkpoint emptied it.
    fill().setFillAmount(0.6f);  // whatever the level fills it with
    enter({10, 0, 0});
    const double task = now();
    EXPECT_TRUE(shown("Indicator"));
    EXPECT_EQ(fill().color, c.color);
    EXPECT_FALSE(shown("Joystick"));
    auto& anim = get<Animation>("Model");
    EXPECT_TRUE(anim.IsPlaying("eat"));
    // The clip is expected on layer 2, apart from the idle clip the model starts with.
    EXPECT_EQ(int(anim["eat"].layer), 2);
    // Both limits are checked just before and at the moment: the indicator at 2.95 and 3.0
    // seconds, the joystick at 3.95 and 4.0.
    until(task, 2.95);
    EXPECT_TRUE(shown("Indicator"));
    EXPECT_FALSE(anim.IsPlaying("eat"));  // played once, not looped
    until(task, 3.0);
    EXPECT_FALSE(shown("Indicator"));
    EXPECT_FLOAT_EQ(fill().fillAmount(), 0.0f);
    until(task, 3.95);
    EXPECT_FALSE(shown("Joystick"));
    until(task, 4.0);
    EXPECT_TRUE(shown("Joystick"));
  }
}

TEST_F(Checkpoints, TheFinalCheckpointStartsTheSuccessSequenceAndLingersASecondWithoutEmitting) {
  build({{"Last", {10, 0, 0}, ""}});
  // Half a second at 20 particles a second gives about ten live ones, enough for the check that
  // stopping the emission does not remove them.
  frames(30);
  ASSERT_TRUE(get<ParticleSystem>("Last").isEmitting());
  enter({10, 0, 0});
  const double task = now();
  EXPECT_FALSE(get<ParticleSystem>("Last").isEmitting());
  EXPECT_GT(get<ParticleSystem>("Last").particleCount(), 0u);  // the live ones fade out
  until(task, 0.95);
  EXPECT_TRUE(exists("Last"));
  // The second is up at 1.0, and the extra sixtieth gives the removal one more frame to take
  // effect.
  until(task, 1.0 + 1.0 / 60.0);
  EXPECT_FALSE(exists("Last"));
  // The success sequence writes the progress four seconds after it began.
  until(task, 3.95);
  EXPECT_FALSE(gm().progressWritten());
  until(task, 4.0);
  EXPECT_TRUE(gm().progressWritten());
  // The level was 0 in the store at the start, so winning it leaves 1.
  EXPECT_EQ(prefs.getInt("Level"), 1);
}

TEST_F(Checkpoints, AFinishedCheckpointIgnoresThePlayerInItsLastSecond) {
  build({{"Last", {10, 0, 0}, std::string(kFood)}});
  enter({10, 0, 0});
  ASSERT_TRUE(action().click());
  // Taken after the press, so it already counts the calls the success sequence has waiting. An
  // equal number later means that nothing new was scheduled.
  const std::size_t pending = world->pendingCallCount();
  leave();
  enter({10, 0, 0});
  EXPECT_FALSE(shown("Action"));
  // The button is forced on to try a press the player could not make. The result of the click is
  // not checked, since what matters is that neither sound nor sequence starts again.
  action().gameObject().setActive(true);
  action().click();
  EXPECT_EQ(oneShots("eat"), 1);
  EXPECT_EQ(world->pendingCallCount(), pending);  // no second success sequence
}

// Mouth at the origin, nose along +z, the food on the ground half a metre below.
TEST(EatReach, FoodNearTheMouthAndBeforeTheNose) {
  auto at = [](float metres, float degrees) {
    const float a = glm::radians(degrees);
    return Vec3(metres * std::sin(a), -0.5f, metres * std::cos(a));
  };
  struct Case {
    const char* what;
    Vec3 food;
    bool offered;
  } cases[] = {
      {"1.0 m ahead", at(1.0f, 0.0f), true},
      {"1.4 m at 50 degrees", at(1.4f, 50.0f), true},
      {"1.4 m at 50 degrees on the other side", at(1.4f, -50.0f), true},
      {"1.6 m ahead", at(1.6f, 0.0f), false},
      {"1.0 m at 70 degrees", at(1.0f, 70.0f), false},
      {"1.0 m behind", at(1.0f, 180.0f), false},
      {"under the chin, a little behind", at(0.2f, 180.0f), true},
      {"1.0 m ahead on a ledge two metres up", Vec3(0, 2.0f, 1.0f), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withinReach(Vec3(0), Vec3(0, 0, 1), c.food, 1.5f, 60.0f), c.offered) << c.what;
  }
}

const char* kFoodByReach = R"(, "Eating": true, "ActionAnim": "eat", "EatSound": "eat", "ActionButton": "action",
    "Mouth": "mouth", "Prompt": "prompt", "NextParticle": "CP2")";

TEST_F(Checkpoints, WithAMouthTheFoodIsOfferedByReachWithItsPromptAndOnePressEatsIt) {
  // The food (the checkpoint's origin) at z 10; the player faces +z.
  build({{"CP1", {0, 0, 10}, kFoodByReach}, {"CP2", {20, 0, 0}, "", false}});
  auto standAt = [&](float z, float yaw) {
    object("Player").transform().setPositionAndRotation({0, 0, z}, quatFromEulerDegrees({0, yaw, 0}));
    frames(2);  // the trigger's news reaches the checkpoint's next update
  };
  standAt(10.0f - 0.4f - 1.4f, 0.0f);  // mouth 1.4 m short, outside the volume
  EXPECT_TRUE(shown("Action"));
  EXPECT_TRUE(shown("Prompt"));
  EXPECT_EQ(get<DirectionCheckpoint>("CP1").Player.get(), &object("Player"));
  standAt(10.0f - 0.4f - 1.4f, 180.0f);  // turned away
  EXPECT_FALSE(shown("Action"));
  EXPECT_FALSE(shown("Prompt"));
  standAt(10.0f - 0.4f - 1.7f, 0.0f);  // a step too far
  EXPECT_FALSE(shown("Action"));
  standAt(10.5f, 0.0f);  // standing on the food, the mouth past it
  EXPECT_TRUE(shown("Action")) << "the food under the rabbit is still offered";
  standAt(10.0f - 0.4f - 1.7f, 0.0f);
  EXPECT_FALSE(shown("Action"));
  standAt(10.0f - 0.4f - 1.0f, 0.0f);
  ASSERT_TRUE(shown("Action"));
  ASSERT_TRUE(action().click());
  EXPECT_EQ(oneShots("eat"), 1);
  EXPECT_FALSE(shown("Prompt"));
  EXPECT_FALSE(shown("Action"));
  EXPECT_TRUE(shown("CP2"));
}

// The food's projected point in the pixels of a 1280 x 720 frame, through the camera that draws it.
Vec2 drawnAt(const World& world, const Vec3& p) {
  const Vec4 clip = currentCameraView(world)->viewProjection(1280.0f / 720.0f) * Vec4(p, 1.0f);
  const Vec2 ndc = Vec2(clip) / clip.w;
  return {(ndc.x + 1.0f) * 0.5f * 1280.0f, (1.0f - ndc.y) * 0.5f * 720.0f};
}

TEST_F(Checkpoints, ThePromptShowsAboveTheOfferedFoodOnlyWhileItIsOfferedAndInSight) {
  build({{"CP1", {0, 0, 10}, kFoodByReach}, {"CP2", {20, 0, 0}, "", false}});
  auto& label = get<RectTransform>("PromptLabel");
  object("Player").transform().setPosition({0, 0, 10.0f - 0.4f - 1.2f});
  frames(2);
  ASSERT_TRUE(shown("Prompt"));
  ASSERT_TRUE(label.gameObject().activeSelf());
  const float height = get<DirectionCheckpoint>("CP1").foodHeight;
  const Vec2 top = drawnAt(*world, {0, height, 10}), foot = drawnAt(*world, {0, 0, 10});
  const Rect r = label.screenRect();
  EXPECT_LE(r.y + r.h, top.y) << "above the food's top";
  EXPECT_NEAR(r.center().x, top.x, 0.5f);
  EXPECT_FALSE(r.contains(foot));

  // The camera turned away: still offered, nothing to point at.
  object("Camera").transform().setRotation(quatFromEulerDegrees({15, 180, 0}));
  frames(1);
  EXPECT_TRUE(shown("Action"));
  EXPECT_FALSE(label.gameObject().activeSelf());
  object("Camera").transform().setRotation(quatFromEulerDegrees({15, 0, 0}));
  frames(1);
  EXPECT_TRUE(label.gameObject().activeSelf());

  object("Player").transform().setPosition({0, 0, 10.0f - 0.4f - 1.7f});
  frames(2);
  EXPECT_FALSE(shown("Action"));
  EXPECT_FALSE(shown("Prompt"));
}

TEST_F(Checkpoints, ThePromptIsWordedForTheDeviceInHandAndTheTask) {
  build({{"Food", {0, 0, 10}, kFoodByReach},
         {"Water", {8, 0, 10}, R"(, "Drinking": true, "ActionAnim": "drink", "ActionButton": "action",
             "Mouth": "mouth", "Prompt": "prompt", "NextParticle": "CP2")"},
         {"CP2", {20, 0, 0}, "", false}});
  struct Case {
    float x;  // where the food or water stands
    InputDevice device;
    const char* words;
  } cases[] = {
      {0, InputDevice::KeyboardMouse, "Press E to eat"},
      {0, InputDevice::Gamepad, "Press Y to eat"},
      {0, InputDevice::Touch, "Tap the orange button to eat"},
      {8, InputDevice::KeyboardMouse, "Press E to drink"},
      {8, InputDevice::Gamepad, "Press Y to drink"},
      {8, InputDevice::Touch, "Tap the orange button to drink"},
  };
  auto* kit = world->service<InputKit>();
  ASSERT_TRUE(kit);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    object("Player").transform().setPosition({c.x, 0, 10.0f - 0.4f - 1.2f});
    kit->setLastDevice(c.device);
    frames(2);
    ASSERT_TRUE(shown("Prompt"));
    EXPECT_EQ(get<Text>("PromptLabel").text, c.words);
  }
}

TEST(PromptPlace, AboveTheFoodInsideTheScreenAndNeverOnIt) {
  const Rect screen{0, 0, 1280, 720};
  const Vec2 size{300, 50};
  struct Case {
    const char* what;
    Vec2 top, foot;
    std::optional<Rect> want;
  } cases[] = {
      {"in the middle: centred, the gap above", {640, 400}, {640, 430}, Rect{490, 336, 300, 50}},
      {"near the left edge: kept in", {40, 400}, {40, 430}, Rect{12, 336, 300, 50}},
      {"near the right edge: kept in", {1270, 400}, {1270, 430}, Rect{968, 336, 300, 50}},
      {"at the top: under the food's foot", {640, 30}, {640, 70}, Rect{490, 84, 300, 50}},
      {"its top above the screen, its foot in", {640, -10}, {640, 20}, Rect{490, 34, 300, 50}},
      {"at the bottom: above", {640, 700}, {640, 719}, Rect{490, 636, 300, 50}},
      {"off to the side", {1400, 400}, {1400, 430}, std::nullopt},
      {"below the screen", {640, 760}, {640, 800}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto r = promptRect(c.top, c.foot, size, screen, 14.0f, 12.0f);
    ASSERT_EQ(r.has_value(), c.want.has_value()) << c.what;
    if (!r) continue;
    EXPECT_EQ(*r, *c.want) << c.what << ": " << r->x << ", " << r->y;
    EXPECT_FALSE(r->contains(c.top) || r->contains(c.foot)) << c.what;
  }
}

}  // namespace
}  // namespace bt::test
