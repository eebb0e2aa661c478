/*
 * Loads a cut-down main menu and plays the visitor: it calls the button handlers directly, holds
 * the back key through the scripted input, and lets frames pass. Checks look at which canvases are
 * active, whether the main canvas group still takes input, which one-shot sounds reached the
 * recording audio device, and which links were opened. The dialogs share the main canvas group:
 * opening one switches its input off and closing it switches it back on. Store writes show at
 * once, whereas a scene switch needs a frame.
 */
#include "frontend/MainMenu.h"

#include "FrontendFixture.h"
#include "frontend/AudioSettings.h"

namespace bt::test {
namespace {

// The trailing comma is part of the text: it is placed in front of the first object of the menu's
// array, and an empty string takes its place when no ad panel is wanted.
const char* kAdLoad = R"(
  {"name": "AdLoad", "components": [ {"type": "AdLoad", "fields": {"loadingCanvas": "adCanvas", "loadingFiller": "fill"}} ],
   "children": [ {"id": "adCanvas", "name": "AdCanvas", "components": [ {"type": "Canvas"} ],
                  "children": [ {"id": "fill", "name": "Fill", "components": [ {"type": "Image"} ]} ]} ]},)";

// Panels that the menu is meant to open start inactive, and so does MainCanvas, so seeing it
// active proves that the start switched it on. NotAvailable is the exception and starts visible,
// ready to be closed. MusicOn gets no button fields here; the menu supplies them when the settings
// open.
std::string menuScene(bool withAdLoad) {
  return std::string(R"({"objects": [)") + (withAdLoad ? kAdLoad : "") + R"(
    {"id": "main", "name": "MainCanvas", "active": false, "components": [ {"type": "Canvas"}, {"type": "CanvasGroup"} ],
     "children": [ {"id": "play", "name": "Play", "components": [ {"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"} ]},
                   {"id": "consent", "name": "Consent", "components": [ {"type": "Button"} ]} ]},
    {"id": "exit", "name": "Exit", "active": false, "components": [ {"type": "Image"} ]},
    {"id": "settings", "name": "Settings", "active": false, "components": [ {"type": "Image"} ], "children": [
      {"id": "musicB", "name": "MusicB", "components": [ {"type": "Button"} ], "children": [ {"name": "MusicMark"} ]},
      {"id": "soundB", "name": "SoundB", "components": [ {"type": "Button"} ], "children": [ {"name": "SoundMark"} ]} ]},
    {"id": "na", "name": "NotAvailable", "components": [ {"type": "Image"} ]},
    {"id": "rewards", "name": "Rewards", "active": false},
    {"id": "collected", "name": "Collected", "active": false},
    {"id": "loading", "name": "LoadingAfterMenu", "active": false},
    {"id": "bgm", "name": "Music", "components": [ {"type": "MusicOn"}, {"type": "AudioSource", "fields": {"loop": true}} ]},
    {"name": "Menu", "components": [
      {"type": "MainMenu", "fields": {"MainCanvas": "main", "ExitCanvas": "exit", "SettingCanvas": "settings",
        "playButton": "play", "LoadingAfterMenu": "loading", "ButonClick": "click", "NotAvailablePopup": "na",
        "reward_panle": "rewards", "reward_collectpanle": "collected", "Backgroundmusic": "bgm",
        "music_b": "musicB", "sound_b": "soundB", "ManageConsent_btn": "consent"}},
      {"type": "MenuManager", "fields": {"MainCanvas": "main"}},
      {"type": "AudioSource", "fields": {"playOnAwake": false}} ]}
  ]})";
}

struct Menu : FrontWorld {
  void open(bool withAdLoad = false) {
    load(menuScene(withAdLoad));
    frames(1);
  }
  // Goes through the static instance, so it may only be used after open() has loaded a scene with
  // a MainMenu in it.
  MainMenu& menu() { return *MainMenu::Instance; }
  bool mainInteractable() { return object("MainCanvas").getComponent<CanvasGroup>()->interactable; }
  // The key stays down for n frames and is then released for one, so that the next call counts as
  // a fresh press. Without that last frame, two calls in a row could look like one long hold.
  void holdBack(int n = 3) {
    input->script().pressKey(Key::Escape);
    frames(n);
    input->script().releaseKey(Key::Escape);
    frames(1);
  }
};

TEST_F(Menu, StartShowsTheMainCanvasAndWritesLoading) {
  open();
  EXPECT_TRUE(shown("MainCanvas"));
  EXPECT_EQ(prefs.getInt(keys::Loading), 1);
  EXPECT_EQ(world->timeScale(), 1.0f);
  // No consent controller reported a form: the privacy button stays off for the visit.
  EXPECT_FALSE(object("Consent").getComponent<Button>()->interactable);
}

// Each case loads the scene afresh, so the panel activated as a blocker does not carry over. The
// main canvas must stop taking input exactly when the exit dialog opens, and stay usable in the
// three blocked cases.
TEST_F(Menu, BackKeyOpensTheExitDialogOnlyWhenNothingElseIsUp) {
  struct Case { const char* blocker; bool opens; };
  for (const Case c : {Case{nullptr, true}, Case{"Rewards", false}, Case{"Collected", false}, Case{"Settings", false}}) {
    SCOPED_TRACE(c.blocker ? c.blocker : "nothing");
    open();
    if (c.blocker) object(c.blocker).setActive(true);
    holdBack();
    EXPECT_EQ(shown("Exit"), c.opens);
    EXPECT_EQ(mainInteractable(), !c.opens);
  }
}

// Ten frames of holding must act as one press: a repeat on each frame would toggle the dialog and
// play more than the single click counted here. Later presses show that closing works, that an
// active Rewards panel blocks the dialog, and that the block ends with the panel.
TEST_F(Menu, HoldingBackOpensTheDialogOnceAndItClosesAgain) {
  open();
  holdBack(10);
  EXPECT_TRUE(shown("Exit"));
  EXPECT_EQ(oneShots(), 1);
  holdBack();  // back again answers No
  EXPECT_FALSE(shown("Exit"));
  EXPECT_FALSE(world->quitRequested());
  EXPECT_TRUE(mainInteractable());
  object("Rewards").setActive(true);
  holdBack();
  EXPECT_FALSE(shown("Exit"));
  object("Rewards").setActive(false);
  holdBack();
  EXPECT_TRUE(shown("Exit"));
}

TEST_F(Menu, YesQuits) {
  open();
  menu().ShowExitCanvas();
  menu().YesExit();
  EXPECT_TRUE(world->quitRequested());
}

// The ad panel is in this scene, so the settings wait for it. They are still hidden at 2.9 seconds
// and shown at 3.1, which brackets a three-second wait, and the menu stays usable until then.
TEST_F(Menu, SettingsOpenAfterTheFullAdWaitAndTakeTheMenuButtons) {
  open(true);
  menu().ShowSettingCanvas();
  seconds(2.9);
  EXPECT_FALSE(shown("Settings"));
  EXPECT_TRUE(mainInteractable());
  seconds(0.2);
  EXPECT_TRUE(shown("Settings"));
  EXPECT_FALSE(mainInteractable());
  MusicOn& music = the<MusicOn>();
  // The music component lives on its own object and must now point at the very buttons the menu
  // was given, since its toggles depend on them.
  EXPECT_EQ(music.Music_b.get(), object("MusicB").getComponent<Button>());
  EXPECT_EQ(music.Sounds_b.get(), object("SoundB").getComponent<Button>());
  holdBack();
  // The back key closes the settings, as their OK does, and asks nothing.
  EXPECT_FALSE(shown("Exit"));
  EXPECT_FALSE(shown("Settings"));
  EXPECT_TRUE(mainInteractable());
}

// A stored Sound of 1 means off and 0 means on, the reverse of what a flag usually says.
TEST_F(Menu, SoundOffSilencesTheClicksButTheTogglesStillWork) {
  prefs.setInt(keys::Sound, 1);
  open();
  menu().ShowSettingCanvas();
  // Dropped here so that the count covers only the handlers called in the loop.
  audio.clearEvents();
  // Each handler is called through a member pointer on the same menu, without any frame between
  // them, and together they may not add a single one-shot.
  for (auto op : {&MainMenu::NOExit, &MainMenu::ShowExitCanvas, &MainMenu::RateUS, &MainMenu::More,
                  &MainMenu::setting_confirm, &MainMenu::PlayLevel}) {
    (menu().*op)();
  }
  EXPECT_EQ(oneShots(), 0);
  // Flips the key from 1 back to 0, after which one click must again give exactly one sound. This
  // shows that the setting is consulted at the time of the click.
  the<MusicOn>().Sound_handle();
  EXPECT_EQ(prefs.getInt(keys::Sound), 0);
  EXPECT_TRUE(object("SoundMark").activeSelf());
  menu().ButtonClickSound();
  EXPECT_EQ(oneShots(), 1);
}

TEST_F(Menu, StoreLinksOpenThroughTheLinkHandler) {
  open();
  menu().RateUS();
  menu().More();
  ASSERT_EQ(links.opened.size(), 2u);
  EXPECT_EQ(links.opened[0], "market://details?id=com.pellwick.burrowtide");
  EXPECT_EQ(links.opened[1], "market://search?q=pub:Pellwick");
}

TEST_F(Menu, PlayShowsTheLoadingScreenAndTheSkinButtonOpensTheShop) {
  open();
  ASSERT_TRUE(ui->tap(object("Play")));  // the scene binds nothing to it here
  menu().PlayLevel();
  EXPECT_TRUE(shown("LoadingAfterMenu"));
  menu().f_SkinPanel();
  // The shop appears only once the world has stepped.
  frames(1);
  EXPECT_EQ(sceneNow(), "InAppPurchase");
}

// The level selection's reset loads its scene again; this one must not. The frame after the wipe
// gives a wrongly requested reload the chance to show before the scene names are compared.
TEST_F(Menu, ResetWipesEveryKeyWithoutReloading) {
  prefs.setInt(keys::TotalMoney, 900);
  prefs.setInt(keys::SavedLevel, 4);
  open();
  const std::string before = sceneNow();
  menu().Reset();
  EXPECT_EQ(prefs.size(), 0u);
  frames(1);
  EXPECT_TRUE(shown("MainCanvas"));
  EXPECT_EQ(sceneNow(), before);
}

TEST_F(Menu, NotAvailableCloses) {
  open();
  menu().Notavailablepopup();
  EXPECT_FALSE(shown("NotAvailable"));
}

}  // namespace
}  // namespace bt::test
