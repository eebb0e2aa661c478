// The menu's privacy button against the real ad manager and consent controller.
#include "ads/AdsFixture.h"
#include "frontend/MainMenu.h"
#include "frontend/Register.h"
#include "platform/prefs/MemoryPrefStore.h"

namespace bt::test {
namespace {

// The canvas starts active here, and the button gives no interactable value, so both expected
// states have to come from the menu's own start.
const char* kMenu = R"({"objects": [
  {"id": "main", "name": "MainCanvas", "components": [ {"type": "Canvas"}, {"type": "CanvasGroup"} ], "children": [
    {"id": "consent", "name": "Consent", "components": [ {"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"} ]} ]},
  {"name": "Menu", "components": [ {"type": "MainMenu", "fields": {"MainCanvas": "main", "ManageConsent_btn": "consent"}} ]}
]})";

struct ConsentButton : AdsWorld, ::testing::WithParamInterface<bool> {
  MemoryPrefStore prefs;
  // The types must be registered before a scene that names MainMenu is loaded, and the fixture's
  // constructor runs ahead of the test body.
  ConsentButton() { registerFrontendComponents(types); }
  Button& button() { return *world->findObject("Consent")->getComponent<Button>(); }
};

TEST_P(ConsentButton, IsDecidedOnceWhenTheMenuStarts) {
  const bool formReachable = GetParam();
  startWithLoadedAds();
  world->setService<PrefStore>(&prefs);
  // Set before the scene loads, because the menu takes its answer while it starts.
  consent().UserConsent_Complete = formReachable;
  ASSERT_TRUE(world->loadSceneFromText(kMenu, "menu.json"));
  world->step(0.1);
  world->step(0.1);
  EXPECT_EQ(button().interactable, formReachable);
  // Flipping the flag after the start and waiting a second would expose a menu that read it again
  // every frame: with true at the start, the button must still be on although the flag is now
  // false.
  consent().UserConsent_Complete = !formReachable;
  seconds(1.0);
  EXPECT_EQ(button().interactable, formReachable) << "the answer of the visit's start holds";
}

INSTANTIATE_TEST_SUITE_P(Form, ConsentButton, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Reachable") : std::string("NotRequired"); });

}  // namespace
}  // namespace bt::test
