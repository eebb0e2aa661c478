// Layout the front-end screens promise at the window sizes people use: the
// menu's and the level's settings cards are one layout, and the shop's labels
// never lie on the rabbit they describe.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "frontend/InAppPurchase.h"
#include "platform/camera/Camera.h"
#include "platform/ui/RectTransform.h"
#include "support/ServicedWorld.h"

namespace bt::test {
namespace {

const Vec2 kSizes[] = {{640, 360}, {844, 390}, {1280, 720}, {1920, 1080}};

std::string str(const Rect& r) {
  std::ostringstream s;
  s << "[" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "]";
  return s.str();
}

struct LayoutWorld : ::testing::Test, ServicedWorld {
  LayoutWorld() : ServicedWorld("bt-frontend-layout") {}
  // The object of that name (shown or not), under an object named `under` when one is given.
  GameObject* find(const std::string& name, const std::string& under = "") {
    for (GameObject* o : world->objects()) {
      if (o->name() != name) continue;
      if (under.empty()) return o;
      for (Transform* t = o->transform().parent(); t; t = t->parent()) {
        if (t->gameObject().name() == under) return o;
      }
    }
    ADD_FAILURE() << "no " << name << " under " << under;
    return nullptr;
  }
  Rect rectOf(const std::string& name, const std::string& under) {
    GameObject* o = find(name, under);
    auto* rt = o ? o->getComponent<RectTransform>() : nullptr;
    return rt ? rt->screenRect() : Rect{};
  }
};

// ---------------------------------------------------------------- settings

// A part's place on its card, as fractions of the card.
Rect relative(const Rect& part, const Rect& card) {
  return {(part.x - card.x) / card.w, (part.y - card.y) / card.h, part.w / card.w, part.h / card.h};
}

struct SettingsCard {
  const char* scene;
  const char* panel;
  const char* ok;  // each scene's confirming button keeps its own name
};

TEST_F(LayoutWorld, MenuAndLevelSettingsCardsShareOneLayout) {
  const SettingsCard cards[] = {{"MainMenu", "SettingCanvas", "SettingsOk"}, {"MainScene", "SettingBox", "ConfirmSetting"}};
  const char* parts[] = {"MusicButton", "SoundButton", "MusicButtonOnIcon", "SoundButtonOnIcon", "MusicButtonCaption",
                         "LookSlower", "LookSpeed", "LookFaster", "InvertLook", "StickPlace", "Difficulty"};
  // size -> part -> where it is on the card, from the first scene
  std::map<int, std::map<std::string, Rect>> first;
  std::map<int, Rect> firstCard;
  for (const SettingsCard& c : cards) {
    SCOPED_TRACE(c.scene);
    ASSERT_TRUE(world->loadSceneNow(c.scene));
    frames(30);
    GameObject* panel = find(c.panel);
    ASSERT_NE(panel, nullptr);
    for (Transform* t = &panel->transform(); t; t = t->parent()) t->gameObject().setActive(true);
    for (std::size_t s = 0; s < std::size(kSizes); ++s) {
      screen.size = kSizes[s];
      frames(1);
      const Rect card = rectOf(std::string(c.panel) + "Card", c.panel);
      std::map<std::string, Rect> seen;
      for (const char* p : parts) seen[p] = relative(rectOf(p, c.panel), card);
      seen["OK"] = relative(rectOf(c.ok, c.panel), card);
      seen["Title"] = relative(rectOf(std::string(c.panel) + "Title", c.panel), card);
      if (GameObject* label = find(std::string(c.ok) + "Label", c.panel)) {
        const Text* t = label->getComponent<Text>();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text, "OK");
      }
      if (&c == &cards[0]) {
        first[int(s)] = seen;
        firstCard[int(s)] = card;
        continue;
      }
      EXPECT_NEAR(card.w, firstCard[int(s)].w, 0.5f) << "the cards differ in size at " << kSizes[s].x;
      EXPECT_NEAR(card.h, firstCard[int(s)].h, 0.5f) << "the cards differ in size at " << kSizes[s].x;
      for (const auto& [name, r] : seen) {
        const Rect& m = first[int(s)][name];
        const float off = std::max({std::abs(r.x - m.x), std::abs(r.y - m.y), std::abs(r.w - m.w), std::abs(r.h - m.h)});
        EXPECT_LT(off, 0.002f) << name << " at " << kSizes[s].x << ": " << str(m) << " in the menu, " << str(r)
                               << " in the level";
      }
    }
  }
}

// ---------------------------------------------------------------- shop

// The rabbit model's rest-pose box (assets/models/manifest.json), a little grown for the clips' poses.
constexpr glm::vec3 kRabbitMin{-0.15f, 0.0f, -0.25f}, kRabbitMax{0.15f, 0.6f, 0.33f};

// The screen rect the stand's rabbit covers, through the camera the frame is drawn with.
Rect rabbitOnScreen(World& world, Vec2 size) {
  GameObject* rabbit = nullptr;
  for (GameObject* o : world.objects()) {
    if (o->name() == "ShopRabbit") rabbit = o;
  }
  Camera* cam = Camera::main(world);
  if (!rabbit || !cam) return {};
  const glm::mat4 vp = cam->projectionMatrix(size.x / size.y) * cam->viewMatrix();
  const glm::mat4 model = rabbit->transform().localToWorldMatrix();
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner{i & 1 ? kRabbitMax.x : kRabbitMin.x, i & 2 ? kRabbitMax.y : kRabbitMin.y,
                           i & 4 ? kRabbitMax.z : kRabbitMin.z};
    const glm::vec4 clip = vp * model * glm::vec4(corner, 1.0f);
    const float x = (clip.x / clip.w + 1.0f) / 2.0f * size.x, y = (1.0f - clip.y / clip.w) / 2.0f * size.y;
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Over every stand (the first owned and selected, the rest priced) and at every size, the title, the stand's
// state and its price keep off the rabbit, which turns and plays its clip meanwhile; the state and the price
// are never shown together.
TEST_F(LayoutWorld, ShopLabelsKeepOffTheRabbitAtEverySize) {
  ASSERT_TRUE(world->loadSceneNow("InAppPurchase"));
  frames(60);
  auto* shop = world->findObjectOfType<InAppPurchase>();
  ASSERT_NE(shop, nullptr);
  const char* labels[] = {"ShopTitle", "StandPlate", "PriceImage"};
  for (int stand = 0; stand < shop->skinCount(); ++stand) {
    if (stand > 0) shop->NextButton();
    for (int settle = 0; settle < 4; ++settle) {
      frames(45);  // the camera glides on to the stand
      for (const Vec2 size : kSizes) {
        screen.size = size;
        frames(1);
        const Rect rabbit = rabbitOnScreen(*world, size);
        ASSERT_GT(rabbit.w, 0.0f);
        int shownPlates = 0;
        for (const char* l : labels) {
          GameObject* o = find(l);
          ASSERT_NE(o, nullptr) << l;
          if (!o->activeInHierarchy()) continue;
          if (std::string(l) != "ShopTitle") ++shownPlates;
          const Rect r = o->getComponent<RectTransform>()->screenRect();
          EXPECT_FALSE(overlap(r, rabbit)) << "stand " << stand << " at " << size.x << "x" << size.y << ": " << l
                                           << " " << str(r) << " lies on the rabbit " << str(rabbit);
        }
        EXPECT_EQ(shownPlates, 1) << "stand " << stand << ": the state or the price, once";
      }
    }
  }
}

}  // namespace
}  // namespace bt::test
