// The player object as the game scene carries it (PlayerObject.json, the
// example the level scenes copy), with the level control's side around it.

#include <fstream>
#include <sstream>

#include "PlayerTestSupport.h"
#include "level/GameManager.h"
#include "platform/world/Animation.h"
#include "player/PlayerActive.h"
#include "player/PlayerHealthBehaviour.h"
#include "player/PlayerInputControllerC.h"
#include "player/PlayerMove.h"

namespace bt::test {
namespace {

class EnemyHealthProbe : public Component {
 public:
  int taken = 0;
  void TakeDamage(int amount) { taken += amount; }
  static void reflect(Reflector<EnemyHealthProbe>& r) { r.op("TakeDamage", &EnemyHealthProbe::TakeDamage); }
};

std::string playerJson() {
  std::ifstream in(std::filesystem::path(BT_PLAYER_TEST_DIR) / "PlayerObject.json");
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  // The death body's prefab comes with the game scene; any prefab stands in here.
  const std::string body = "prefabs/rabbit_dead.json";
  text.replace(text.find(body), body.size(), "prefabs/world/log.json");
  return text;
}

struct SceneObject : GameWorldTest {
  SceneObject() { types.add<EnemyHealthProbe>("HealthBehaviour"); }
  void play(int level, const std::string& more = "") {
    prefs.setInt("Level", level);
    load(R"({ "id": "gm", "name": "GM", "components": [
          { "type": "GameManager", "fields": { "Joystick": "joy", "Player": "player", "MainCamera": "cam" } },
          { "type": "PlayerActive", "fields": { "Player": ["player"], "PlayerModel": ["player_model", "player_kid_model"] } },
          { "type": "CLProgress" }, { "type": "TriggerScript" } ] },
        { "id": "joy", "name": "Joystick" },
        { "id": "cam", "name": "MainCamera", "components": [ { "type": "Camera" } ] },
        { "id": "health_fill", "name": "HealthFill", "components": [ { "type": "Image" } ] },
        { "id": "health_back", "name": "HealthBack", "components": [ { "type": "Image" } ] },
        { "id": "hurt_overlay", "name": "Hurt", "active": false, "components": [ { "type": "Image" } ] },
        )" + floorObject() + "," + more + playerJson());
    frames(10);
    auto& gm = get<GameManager>("GM");
    gm.ShowInfoBox();
    gm.InfoOK();  // the player has control from here
    object("Joystick").setActive(true);
  }
  Vec3 feet() { return object("Player").transform().position(); }
};

TEST_F(SceneObject, TheExamplePlayerLoadsWalksSprintsEatsAndTakesHits) {
  play(0);
  const Vec3 start = feet();
  input().setAxis("Vertical", 1.0f);
  frames(30);
  EXPECT_NEAR(feet().z - start.z, 3.0f, 0.15f);
  EXPECT_GT(get<Animation>("RabbitModel")["walk"].weight(), 0.99f);
  input().pressButton("Sprint");
  frames(2);
  EXPECT_TRUE(get<PlayerInputControllerC>("Player").sprint);
  EXPECT_FLOAT_EQ(get<PlayerMove>("Player").speed, 12.0f);
  input().setAxis("Vertical", 0.0f);
  input().tapButton("Eating");
  frames(1);
  EXPECT_FALSE(object("Joystick").activeSelf());
  get<PlayerHealthBehaviour>("Player").TakeDamage(25);
  EXPECT_FLOAT_EQ(get<Image>("HealthFill").fillAmount(), 0.75f);
  // The level control's view of it: the success camera is the first child,
  // the indicator canvas the second.
  EXPECT_EQ(get<PlayerActive>("GM").activeplayer.get()->child(0)->gameObject().name(), "SuccessCamera");
  get<GameManager>("GM").OffPlayerCanvas();
  EXPECT_FLOAT_EQ(get<Image>("Fill").fillAmount(), 0.0f);
}

// The sweep's sphere (radius 2) must start clear of the ground, or the
// ground is what it meets first; the example's mouth sits 2.1 m up for that.
TEST_F(SceneObject, TheExampleBiteReachesASmallEnemyOnFlatGround) {
  play(0, R"({ "name": "Scorpion", "tag": "Enemy", "position": [0.3, 0.15, 1.6], "components": [
      { "type": "BoxCollider", "fields": { "size": [0.5, 0.3, 0.5] } }, { "type": "HealthBehaviour" } ] },)");
  input().tapButton("Fire1");
  frames(1);
  EXPECT_EQ(get<EnemyHealthProbe>("Scorpion").taken, 25);
}

TEST_F(SceneObject, InAKidsLevelTheExamplePlaysOnTheKidModel) {
  play(12);
  EXPECT_FALSE(object("RabbitModel").activeSelf());
  EXPECT_TRUE(object("KidModel").activeSelf());
  input().setAxis("Vertical", 0.5f);
  frames(30);
  EXPECT_GT(get<Animation>("KidModel")["walk"].weight(), 0.99f);
}

}  // namespace
}  // namespace bt::test
