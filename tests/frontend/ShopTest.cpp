/*
 * Runs the skin shop component, InAppPurchase, in a small JSON scene and checks what it leaves in
 * the preference store, on the screen, among the sounds and as the next scene. Preferences are
 * written before the scene opens, because the balance and the owned skins it shows come from the
 * store. The shop's button handlers are then called directly instead of tapping the buttons, and
 * frames run where a change needs time. The two kill tests hand the world a different store before
 * opening and judge what that store holds afterwards.
 */
#include "frontend/InAppPurchase.h"

#include "FrontendFixture.h"
#include "platform/scene/Material.h"
#include "platform/world/Animation.h"
#include "support/KillAtEachSync.h"

namespace bt::test {
namespace {

// The lists run in parallel: skin n has stand n, price n and key duck n+1, so skin 1 is duck2 at
// 500. The stands lie 3 apart on x, and each child point has the offset the camera starts with, so
// the camera begins at stand zero's point and has x = 3 to reach for the next. Targets holds a
// single object, which makes 0 its one valid index.
const char* kShopScene = R"({"objects": [
  {"id": "s0", "name": "Stand0", "position": [0, 0, 0], "children": [ {"name": "P0", "position": [0, 1, 3]} ]},
  {"id": "s1", "name": "Stand1", "position": [3, 0, 0], "children": [ {"name": "P1", "position": [0, 1, 3]} ]},
  {"id": "s2", "name": "Stand2", "position": [6, 0, 0], "children": [ {"name": "P2", "position": [0, 1, 3]} ]},
  {"id": "player", "name": "Player", "active": false},
  {"id": "cam", "name": "Camera", "position": [0, 1, 3], "components": [ {"type": "Camera"} ]},
  {"id": "next", "name": "Next"}, {"id": "prev", "name": "Prev"}, {"id": "price", "name": "PriceTag", "active": false},
  {"id": "priceText", "name": "PriceText", "components": [ {"type": "Text"} ]},
  {"id": "coins", "name": "Coins", "components": [ {"type": "Text"} ]},
  {"id": "unlock", "name": "Unlock", "components": [ {"type": "Image"}, {"type": "Button"} ]},
  {"id": "play", "name": "Play", "components": [ {"type": "Image"}, {"type": "Button"} ]},
  {"id": "noCoins", "name": "NoCoins", "active": false},
  {"id": "fade", "name": "Fade", "active": false, "components": [ {"type": "Image"} ]},
  {"name": "Shop", "components": [
    {"type": "InAppPurchase", "fields": {
      "MainCamera": "cam", "MainPlayer": "player", "Playertextures": ["skin0", "skin1", "skin2"],
      "PlayerMaterials": [{"name": "shopSkin", "mainTexture": "none"}], "ps": ["s0", "s1", "s2"],
      "next_btn": "next", "prev_btn": "prev", "Price_image": "price", "ButtonSound": "click",
      "PlayerKey": ["duck1", "duck2", "duck3"], "TexturePrice": [0, 500, 1000], "PriceText": "priceText",
      "TotalCoinsText": "coins", "UnlockButton": "unlock", "PlayButton": "play", "not_coin_canvas": "noCoins",
      "Anim": ["idle", "eat", "drink"], "Duck_sound": "cluck", "imagefade": "fade", "Targets": ["noCoins"]}},
    {"type": "AudioSource", "fields": {"playOnAwake": false}} ]}
]})";

// A test may open the shop several times. Each open() loads the scene again but keeps the
// preferences, so a loop that needs a fresh store has to wipe it itself.
struct Shop : FrontWorld {
  void open() {
    load(kShopScene);
    frames(1);
  }
  // Looked up on each call, because a reference kept across a second open() would belong to the
  // scene before it.
  InAppPurchase& shop() { return the<InAppPurchase>(); }
  // The object must carry a Text, as PriceText and Coins do, since the component is dereferenced
  // straight away.
  std::string text(const char* name) { return object(name).getComponent<Text>()->text; }
};

TEST_F(Shop, OpeningShowsSkinZeroOwnedAndTheBalance) {
  prefs.setInt(keys::TotalMoney, 750);
  open();
  // No duck key was written before opening, so this 1 comes from the shop itself.
  EXPECT_EQ(prefs.getInt("duck1"), 1);
  EXPECT_EQ(text("Coins"), "750");
  // The price text is filled in even though the tag around it stays hidden for an owned skin.
  EXPECT_EQ(text("PriceText"), "0");
  EXPECT_TRUE(shown("Player"));
  EXPECT_FALSE(shown("Unlock"));
  EXPECT_FALSE(shown("Prev"));
  EXPECT_FALSE(shown("PriceTag"));
  EXPECT_EQ(shop().WhatType, "Texture");
  EXPECT_EQ(shop().PlayerMaterials[0].mainTexture(), "skin0");
  seconds(1.0);
  EXPECT_FALSE(shown("Fade"));
}

TEST_F(Shop, BuyingPaysThePriceOnlyWithEnoughCoins) {
  struct Case { int coins; bool buys; int left; };
  // 500 is the exact price and must buy, leaving 0; 499 is one short and must leave the balance
  // alone; 2000 leaves 1500.
  for (const Case c : {Case{500, true, 0}, Case{499, false, 499}, Case{2000, true, 1500}, Case{0, false, 0}}) {
    SCOPED_TRACE(c.coins);
    // Without the wipe, the duck2 bought in one case would still be owned in the next, and Unlock
    // would not be shown.
    prefs.deleteAll();
    prefs.setInt(keys::TotalMoney, c.coins);
    open();
    shop().NextButton();  // skin 1 costs 500
    ASSERT_TRUE(shown("Unlock"));
    shop().f_UnlockButton();
    EXPECT_EQ(prefs.getInt(keys::TotalMoney), c.left);
    EXPECT_EQ(prefs.getInt("duck2"), c.buys ? 1 : 0);
    // No frame runs between the click and these checks, so the handler itself has to switch the
    // buttons, the tag and the coin text. A refusal keeps Unlock and the price in view beside the
    // notice.
    EXPECT_EQ(shown("NoCoins"), !c.buys);
    EXPECT_EQ(shown("Unlock"), !c.buys);
    EXPECT_EQ(shown("Play"), c.buys);
    EXPECT_EQ(shown("PriceTag"), !c.buys);
    EXPECT_EQ(text("Coins"), std::to_string(c.buys ? c.left : c.coins));
  }
}

// A purchase killed at each store sync leaves the skin and the coins it cost
// all old or all new.
TEST_F(Shop, APurchaseKilledAtAnySyncIsAllOldOrAllNew) {
  TempDir dir;
  KillAtEachSync kill;
  kill.reset = [](PrefStore& s) {
    s.deleteAll();
    // Enough for one purchase of skin 1: 700 - 500 leaves the 200 that the check below takes as
    // bought.
    s.setInts({{keys::TotalMoney, 700}, {"duck1", 1}});
  };
  kill.play = [&](PrefStore& s) {
    // Must come before open(), so that the shop works on the store being killed and not on the
    // fixture's own.
    world->setService<PrefStore>(&s);
    open();
    shop().NextButton();  // skin 1 costs 500
    shop().f_UnlockButton();
    return s.getInt("duck2") == 1;
  };
  kill.check = [](PrefStore& s, bool finished) {
    const int skin = s.getInt("duck2"), coins = s.getInt(keys::TotalMoney);
    // The mixed states match neither line: duck2 at 1 with 700 coins is a skin for nothing, duck2
    // at 0 with 200 is coins lost.
    const bool old = skin == 0 && coins == 700;
    const bool bought = skin == 1 && coins == 200;
    EXPECT_TRUE(old || bought) << "duck2 " << skin << ", TotalMoney " << coins;
    // A run that was not cut short has no excuse for the old state, so it must show the purchase.
    if (finished) {
      EXPECT_TRUE(bought);
    }
  };
  EXPECT_GT(kill.run(dir.path()), 0) << "the purchase made no sync: nothing was tested";
}

// The shop's reset wipes the store and gives the starting coins: killed at any
// sync, the old progress is there or the fresh store with its coins, never a
// store without them.
TEST_F(Shop, AResetKilledAtAnySyncLeavesTheOldStoreOrTheFreshOne) {
  TempDir dir;
  KillAtEachSync kill;
  kill.reset = [](PrefStore& s) {
    s.deleteAll();
    // Three unrelated keys, so that a reset which reached only some of them shows up as neither
    // old nor fresh.
    s.setInts({{keys::TotalMoney, 700}, {keys::Level, 5}, {"duck2", 1}});
  };
  kill.play = [&](PrefStore& s) {
    world->setService<PrefStore>(&s);
    open();
    shop().Reset();
    return s.getInt(keys::TotalMoney) == 20000;
  };
  kill.check = [](PrefStore& s, bool finished) {
    const int coins = s.getInt(keys::TotalMoney), level = s.getInt(keys::Level), skin = s.getInt("duck2");
    const bool old = coins == 700 && level == 5 && skin == 1;
    // A missing key reads as 0, so level and skin at 0 stand for wiped keys. A store wiped but not
    // yet given its coins would read 0, 0, 0 and fail.
    const bool fresh = coins == 20000 && level == 0 && skin == 0;
    EXPECT_TRUE(old || fresh) << "TotalMoney " << coins << ", Level " << level << ", duck2 " << skin;
    if (finished) {
      EXPECT_TRUE(fresh);
    }
  };
  EXPECT_GT(kill.run(dir.path()), 0) << "the reset made no sync: nothing was tested";
}

TEST_F(Shop, BrowsingShowsPriceOrPlayAndTheEndButtons) {
  // Owning the last skin in advance gives one browse past both kinds: skin 1 with a price, skin 2
  // with Play.
  prefs.setInt("duck3", 1);
  open();
  shop().NextButton();
  frames(1);
  EXPECT_TRUE(shown("Prev"));
  EXPECT_TRUE(shown("Next"));
  EXPECT_TRUE(shown("PriceTag"));
  EXPECT_EQ(text("PriceText"), "500");
  // The player stands where the shown skin's stand is, and Stand1 is at x = 3.
  EXPECT_EQ(object("Player").transform().position().x, 3.0f);
  EXPECT_EQ(shop().PlayerMaterials[0].mainTexture(), "skin1");
  shop().NextButton();  // the last skin, owned
  frames(1);
  EXPECT_FALSE(shown("Next"));
  EXPECT_FALSE(shown("PriceTag"));
  EXPECT_FALSE(shown("Unlock"));
  EXPECT_TRUE(shown("Play"));
  // Drops the sounds of the two earlier steps, so the count below belongs to this one call.
  audio.clearEvents();
  shop().NextButton();  // nothing further: only the click and the browse sound
  // The index stops at 2, the last of three skins, and does not wrap round to 0.
  EXPECT_EQ(shop().CurrentObject, 2);
  EXPECT_EQ(oneShots(), 2);
  shop().BackButton();
  shop().BackButton();
  frames(1);
  EXPECT_EQ(shop().CurrentObject, 0);
  EXPECT_FALSE(shown("Prev"));
  EXPECT_FALSE(shown("PriceTag"));
}

TEST_F(Shop, TheCameraGlidesToTheShownStand) {
  open();
  shop().NextButton();
  seconds(0.1);
  // A tenth of a second in, the camera must be strictly between the stands: a jump would already
  // read 3, a camera that had not started would read 0.
  const float partway = object("Camera").transform().position().x;
  EXPECT_GT(partway, 0.0f);
  EXPECT_LT(partway, 3.0f);
  seconds(4.0);
  EXPECT_NEAR(object("Camera").transform().position().x, 3.0f, 1e-3f);
}

TEST_F(Shop, SoundOffSilencesClickAndBrowse) {
  // The stored value is inverted: 0 means sound on, 1 means off.
  for (const int sound : {0, 1}) {
    SCOPED_TRACE(sound);
    prefs.setInt(keys::Sound, sound);
    open();
    audio.clearEvents();
    shop().NextButton();
    // A null target shows nothing but still clicks. With the click and browse sound of NextButton
    // that makes three.
    shop().ShowTarget(nullptr);
    EXPECT_EQ(oneShots(), sound == 0 ? 3 : 0);
  }
}

TEST_F(Shop, WipeLeavesOnlyTheCoinBalanceAt20000) {
  prefs.setInt(keys::TotalMoney, 12);
  prefs.setInt(keys::SavedLevel, 9);
  prefs.setInt("duck3", 1);
  prefs.setInt(keys::Rated, 1);
  open();
  shop().Reset();
  // One key left means that duck1, which opening the shop wrote, is gone as well.
  EXPECT_EQ(prefs.size(), 1u);
  EXPECT_EQ(prefs.getInt(keys::TotalMoney), 20000);
  EXPECT_EQ(text("Coins"), "20000");
  // The scene change is checked after a frame, while the store and the coin text have to be right
  // as soon as Reset returns.
  frames(1);
  EXPECT_EQ(sceneNow(), "Inapp");
}

TEST_F(Shop, PlayStoresTheShownSkinAfterTheWaitAndOpensTheLevelSelection) {
  prefs.setInt(keys::TotalMoney, 5000);
  open();
  // Two steps lead to skin 2, whose price of 1000 the 5000 coins cover.
  shop().NextButton();
  shop().NextButton();
  shop().f_UnlockButton();
  shop().f_PlayButton();  // no ad-wait panel in this scene: at once
  // The stored choice is the skin's index, 2, not the number in its key, duck3.
  EXPECT_EQ(prefs.getInt(keys::GotoPlayer), 2);
  EXPECT_EQ(prefs.getInt("duck3"), 1);
  frames(1);
  EXPECT_EQ(sceneNow(), "LevelSelector");
}

TEST_F(Shop, PlayWaitsForTheAdWaitPanelWhichStaysUpForTheNextScene) {
  load(R"({"objects": [
    {"name": "AdLoad", "components": [ {"type": "AdLoad", "fields": {"loadingCanvas": "adCanvas", "loadingFiller": "fill"}} ],
     "children": [ {"id": "adCanvas", "name": "AdCanvas", "components": [ {"type": "Canvas"} ],
                    "children": [ {"id": "fill", "name": "Fill", "components": [ {"type": "Image"} ]} ]} ]}
  ]})");
  frames(1);
  // The shop scene has no AdLoad of its own, so the one loaded before must outlive this scene
  // change for AdCanvas to be shown below.
  ASSERT_TRUE(world->loadSceneFromText(kShopScene, "shop.json"));
  frames(1);
  shop().f_PlayButton();
  seconds(2.5);
  // Asks for the key and not its value: the chosen skin is 0, which a missing key would read as
  // too. The wait must end between 2.5 and 3.5 seconds.
  EXPECT_FALSE(prefs.hasKey(keys::GotoPlayer));
  EXPECT_TRUE(shown("AdCanvas"));
  seconds(1.0);
  EXPECT_EQ(prefs.getInt(keys::GotoPlayer), 0);
  EXPECT_EQ(sceneNow(), "LevelSelector");
  EXPECT_TRUE(shown("AdCanvas")) << "the next scene hides it";
}

TEST_F(Shop, ShowAndHideTargetByListIndex) {
  open();
  // Here the operation is called by its name with an index into Targets, where the sound test
  // passes an object pointer. Index 5 lies past the end, yet the call still reports true.
  EXPECT_TRUE(the<InAppPurchase>().callOperation("ShowTarget", 0));
  EXPECT_TRUE(shown("NoCoins"));
  EXPECT_TRUE(the<InAppPurchase>().callOperation("HideTarget", 0));
  EXPECT_FALSE(shown("NoCoins"));
  EXPECT_TRUE(the<InAppPurchase>().callOperation("HideTarget", 5));  // no such target: nothing happens
}

TEST_F(Shop, BackKeyReturnsToTheMenu) {
  open();
  input->script().pressKey(Key::Escape);
  // Allows a frame for the key to be read and one for the scene change to land.
  frames(2);
  EXPECT_EQ(sceneNow(), "MainMenu");
}

}  // namespace
}  // namespace bt::test
