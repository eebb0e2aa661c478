// Foliage between the play camera and the rabbit fades out of the way and
// comes back; sight through it follows what is drawn. A camera 6 m behind a
// player, bushes (the game's own model) placed on and beside the line.
#include "WorldTestSupport.h"

#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/camera/FollowCamera.h"
#include "platform/world/Foliage.h"
#include "platform/world/LineOfSight.h"

namespace bt::test {
namespace {

struct FoliageFixture : WorldTest {
  GameObject* player = nullptr;
  Camera* camera = nullptr;
  Vec3 centre{0.0f};

  FoliageFixture() {
    types.add<Camera>("Camera");
    types.add<FollowCamera>("FollowCamera");
  }

  void SetUp() override {
    load(R"({ "name": "Rabbit", "position": [0, 0, 0], "components": [
               { "type": "CharacterController", "fields": { "radius": 0.25, "height": 0.6, "center": [0, 0.3, 0] } } ] })");
    player = &object("Rabbit");
    centre = bodyCentre(player->transform()).point;
    GameObject& cam = world->createObject("Camera");
    camera = &cam.addComponent<Camera>();
    // Placed by hand: the follow camera only says whom the view is about.
    auto& follow = cam.addComponent<FollowCamera>();
    follow.target = player->transform().ref();
    follow.setEnabled(false);
    const Vec3 eye(0.0f, 0.6f, -6.0f);
    cam.transform().setPositionAndRotation(eye, lookRotation(glm::normalize(centre - eye)));
  }

  Foliage& bush(const std::string& name) {
    GameObject& o = world->createObject(name);
    o.addComponent<Model>().model = "bush_a";
    return o.addComponent<Foliage>();
  }
  // Stands the bush so its bounds' near side is `gap` metres to the right
  // (-x as the camera looks) of the line of sight; a negative gap puts the
  // line through it.
  void standBeside(Foliage& f, float gap, float along = 3.0f) {
    f.transform().setPosition(Vec3(0.0f));
    const Bounds at0 = f.bounds();
    ASSERT_FALSE(at0.empty());
    const float x = gap < 0.0f ? -(at0.lo.x + at0.hi.x) * 0.5f : -(at0.hi.x + gap);
    f.transform().setPosition(Vec3(x, 0.0f, -along));
  }
  bool sees() {
    return cameraSeesBody(*world, player->transform(), camera->view().viewProjection(16.0f / 9.0f));
  }
};

// Runs `n` frames and checks the cover moves steadily toward `goal`: never
// back, never more than a frame's share of the fade at once.
void fadeFor(FoliageFixture& fx, Foliage& f, int n, float goal) {
  const float step = (1.0f - Foliage::kFadedCover) / Foliage::kFadeSeconds / 60.0f + 1e-4f;
  for (int i = 0; i < n; ++i) {
    const float before = f.cover();
    fx.frames(1);
    EXPECT_LE(std::abs(f.cover() - before), step) << "frame " << i;
    EXPECT_LE(std::abs(goal - f.cover()), std::abs(goal - before) + 1e-6f) << "frame " << i;
  }
}

TEST_F(FoliageFixture, ABushOnTheLineFadesWithinAFifthOfASecondAndComesBackOnceMovedOff) {
  const struct {
    const char* name;
    float gap;  // from the line to the bush's bounds
    bool fades;
  } cases[] = {
      {"through", -1.0f, true},
      {"grazing", 0.2f, true},  // within the margin
      {"beside", 1.0f, false},
  };
  std::vector<Foliage*> bushes;
  for (const auto& c : cases) {
    bushes.push_back(&bush(c.name));
    standBeside(*bushes.back(), c.gap);
  }
  for (std::size_t i = 0; i < bushes.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(bushes[i]->cover(), 1.0f);
  }
  frames(12);  // 0.2 s
  for (std::size_t i = 0; i < bushes.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    if (cases[i].fades) {
      EXPECT_LE(bushes[i]->cover(), 0.3f);
      EXPECT_TRUE(bushes[i]->seeThrough());
    } else {
      EXPECT_EQ(bushes[i]->cover(), 1.0f);
    }
  }
  // Moved well off the line, the middle one comes back as smoothly.
  Foliage& middle = *bushes[0];
  middle.transform().setPosition(Vec3(3.0f, 0.0f, -3.0f));
  fadeFor(*this, middle, 12, 1.0f);
  EXPECT_EQ(middle.cover(), 1.0f);
  EXPECT_EQ(bushes[2]->cover(), 1.0f);
}

TEST_F(FoliageFixture, FadesSmoothlyAndALineGrazingItsEdgeDoesNotFlickerIt) {
  Foliage& f = bush("Bush");
  standBeside(f, 0.2f);
  fadeFor(*this, f, 12, Foliage::kFadedCover);
  EXPECT_EQ(f.cover(), Foliage::kFadedCover);
  // Out past the margin it came in by, but not the one it leaves by: it stays.
  standBeside(f, 0.38f);
  frames(12);
  EXPECT_EQ(f.cover(), Foliage::kFadedCover);
  standBeside(f, 0.6f);
  fadeFor(*this, f, 12, 1.0f);
  EXPECT_EQ(f.cover(), 1.0f);
}

TEST_F(FoliageFixture, WithoutAFollowTargetEverythingComesBack) {
  Foliage& f = bush("Bush");
  standBeside(f, -1.0f);
  frames(12);
  ASSERT_LE(f.cover(), 0.3f);
  camera->gameObject().getComponent<FollowCamera>()->target = {};
  frames(12);
  EXPECT_EQ(f.cover(), 1.0f);
}

TEST_F(FoliageFixture, SightPassesFadedFoliageButNotFoliageStillDrawnNorARockOrAWall) {
  EXPECT_TRUE(sees());
  Foliage& f = bush("Bush");
  standBeside(f, -1.0f);
  frames(1);
  EXPECT_FALSE(sees()) << "the bush is still nearly solid";
  frames(11);
  ASSERT_TRUE(f.seeThrough());
  EXPECT_TRUE(sees()) << "through the faded bush";
  // Level surfaces still stop the view, faded bush or not.
  const struct {
    const char* name;
    Vec3 size;
    const char* tag;
  } blockers[] = {
      {"Rock", {1.0f, 1.0f, 1.0f}, "Untagged"},
      {"Wall", {3.0f, 3.0f, 0.3f}, "Wall"},
  };
  for (const auto& b : blockers) {
    SCOPED_TRACE(b.name);
    GameObject& o = world->createObject(b.name);
    o.setTag(b.tag);
    o.transform().setPosition(Vec3(0.0f, 0.4f, -1.5f));
    o.addComponent<BoxCollider>().size = b.size;
    frames(1);
    EXPECT_TRUE(f.seeThrough());
    EXPECT_FALSE(sees());
    world->destroyNow(o);
    frames(1);
    EXPECT_TRUE(sees());
  }
}

}  // namespace
}  // namespace bt::test
