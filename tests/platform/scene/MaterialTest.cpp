/*
 * Checks that a material is a shared handle: a change made through one holder shows up in the
 * others that got it by the same name. Scenes come from text in the tests and material files from
 * a temporary asset folder, and the results are read back from the components or the kit. The type
 * registry has to be filled before a scene is loaded, since the scene names its components by
 * type.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/World.h"
#include "platform/scene/Material.h"
#include "platform/scene/MeshRenderer.h"
#include "platform/scene/WorldKit.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace bt::test {
namespace {

// Stands in for the shop: a list of materials the scene shares with the model.
class SkinShop : public Component {
 public:
  std::vector<Texture> Playertextures;
  std::vector<Material> PlayerMaterials;
  // The names given here are the keys the scene text uses under "fields".
  static void reflect(Reflector<SkinShop>& r) {
    r.field("Playertextures", &SkinShop::Playertextures).field("PlayerMaterials", &SkinShop::PlayerMaterials);
  }
};

struct MaterialFixture : ::testing::Test {
  TypeRegistry types;
  LogCapture logs;
  TempDir scratch{"bt-material"};
  std::filesystem::path dir = scratch.path();
  std::unique_ptr<WorldKit> kit;
  std::unique_ptr<World> world;
  MaterialFixture() {
    registerKitComponents(types);
    types.add<SkinShop>("SkinShop");
    std::filesystem::create_directories(dir / "materials");
    world = std::make_unique<World>(WorldSettings{dir, &types});
    kit = std::make_unique<WorldKit>(*world);
  }
  ~MaterialFixture() override {
    // The world goes first, while the kit and the type registry still exist.
    world.reset();
  }
};

TEST_F(MaterialFixture, ASkinSetThroughTheShopsListReachesTheModelsRenderer) {
  ASSERT_TRUE(world->loadSceneFromText(R"({"objects": [
    {"name": "Shop", "components": [ {"type": "SkinShop", "fields": {"Playertextures": ["skin0", "skin3"],
                                                                   "PlayerMaterials": ["duck"]}} ]},
    {"name": "Duck", "components": [ {"type": "MeshRenderer", "fields": {"model": "rabbit", "material": "duck"}} ]},
    {"name": "Rock", "components": [ {"type": "MeshRenderer", "fields": {"model": "rock.gltf",
        "material": {"name": "stone", "mainTexture": "dirt", "color": [0.5, 0.5, 0.5]}}} ]}
  ]})"));
  auto* shop = world->findObjectOfType<SkinShop>();
  auto* duck = world->findObject("Duck")->getComponent<MeshRenderer>();
  ASSERT_EQ(shop->PlayerMaterials.size(), 1u);
  EXPECT_EQ(shop->PlayerMaterials[0], duck->material);
  const unsigned before = duck->material.version();
  ASSERT_EQ(shop->Playertextures.size(), 2u);
  // Only the shop's handle is used for the change; the renderer sees skin3 and a higher version,
  // as both share one material.
  shop->PlayerMaterials[0].setMainTexture(shop->Playertextures[1]);
  EXPECT_EQ(duck->material.mainTexture(), "skin3");
  EXPECT_GT(duck->material.version(), before);
  EXPECT_EQ(duck->material.mainTexturePath(dir), dir / "textures" / "skin3.png");
  EXPECT_EQ(duck->modelPath(dir), dir / "models" / "rabbit.glb");

  auto* rock = world->findObject("Rock")->getComponent<MeshRenderer>();
  EXPECT_EQ(rock->material.mainTexture(), "dirt");
  EXPECT_EQ(rock->material.color(), (Color{0.5f, 0.5f, 0.5f, 1.0f}));
  // An extension in the name is kept, while rabbit without one became rabbit.glb.
  EXPECT_EQ(rock->modelPath(dir), dir / "models" / "rock.gltf");
  EXPECT_NE(rock->material, duck->material);
}

TEST_F(MaterialFixture, NamedMaterialsReadTheirFileOnceAndABadFileKeepsDefaults) {
  std::ofstream(dir / "materials" / "duck.json") << R"({"mainTexture": "skin0", "color": "#ff8000"})";
  std::ofstream(dir / "materials" / "broken.json") << R"({"mainTexture": 3})";
  Material a = kit->materials().get("duck");
  EXPECT_EQ(a.mainTexture(), "skin0");
  // #ff8000 has 0x80 = 128 for green, so 128/255, about 0.502.
  EXPECT_FLOAT_EQ(a.color().g, 128.0f / 255.0f);
  a.setMainTexture("skin2");
  EXPECT_EQ(kit->materials().get("duck").mainTexture(), "skin2");  // not read again

  // Must be announced before get, which logs it. The wrong type for mainTexture still yields a
  // material that tests true, with an empty texture name.
  logs.expectError("broken.json");
  Material b = kit->materials().get("broken");
  EXPECT_TRUE(b);
  EXPECT_EQ(b.mainTexture(), "");
}

TEST_F(MaterialFixture, BadMaterialDataRejectsTheSceneWithTheField) {
  logs.expectError("material");
  // A material does not accept the key shine, and one bad field rejects the whole scene, so no
  // Duck is left behind.
  EXPECT_FALSE(world->loadSceneFromText(R"({"objects": [
    {"name": "Duck", "components": [ {"type": "MeshRenderer", "fields": {"material": {"name": "x", "shine": 1}}} ]}
  ]})"));
  EXPECT_EQ(world->findObject("Duck"), nullptr);
}

TEST(MaterialHandle, AnAbsentMaterialReadsEmptyAndIgnoresSetters) {
  Material m;
  EXPECT_FALSE(m);
  m.setMainTexture("skin1");
  EXPECT_EQ(m.mainTexture(), "");
  // The folder is not joined to an empty name: the path itself is empty.
  EXPECT_EQ(m.mainTexturePath("/a"), std::filesystem::path());
}

}  // namespace
}  // namespace bt::test
