/*
 * Loads scenes and prefabs from JSON text and checks the resulting objects, the log lines and the
 * order of lifecycle calls. Text goes straight to the world or through small files written first
 * and registered under a scene name. Recorder components note their lifecycle calls in a shared
 * journal, which carries over within a test, so a test with earlier activity clears it before
 * comparing. Immediate loads are checked at once, while queued and asynchronous ones need frames
 * to run before the scene changes.
 */
#include "Recorder.h"

namespace bt::test {
namespace {

// A component with one field of each kind the scene files use.
struct Cue {
  Ref<Transform> Target;
  float Time = 5.0f;
  static void reflect(Reflector<Cue>& r) { r.field("Target", &Cue::Target).field("Time", &Cue::Time); }
};

class Kitchen : public Component {
 public:
  // The plain defaults differ from the values in kGood, so a field the loader skipped would keep
  // its default and fail the test.
  int count = 0;
  float speed = 1.0f;
  bool flag = false;
  std::string text;
  Vec3 offset{0.0f};
  Color tint;
  Ref<GameObject> other;
  Ref<Transform> spot;
  Ref<Recorder> recorder;
  std::vector<Ref<GameObject>> list;
  std::vector<Cue> cues;
  // These strings are the JSON keys and also appear in error text, as in 'Kitchen.count'. A key
  // outside this list is reported as an unknown field, so a rename here must be matched in the
  // scene text and in the expected messages.
  static void reflect(Reflector<Kitchen>& r) {
    r.field("count", &Kitchen::count)
        .field("speed", &Kitchen::speed)
        .field("flag", &Kitchen::flag)
        .field("text", &Kitchen::text)
        .field("offset", &Kitchen::offset)
        .field("tint", &Kitchen::tint)
        .field("other", &Kitchen::other)
        .field("spot", &Kitchen::spot)
        .field("recorder", &Kitchen::recorder)
        .field("list", &Kitchen::list)
        .field("cues", &Kitchen::cues);
  }
};

struct SceneLoad : WorldFixture {
  SceneLoad() {
    types.add<Kitchen>("Kitchen");
    makeWorld();
  }
};

// Object 'k' refers back to 'a' and forward to its own child 'c', which is declared after the
// fields that name it, so references cannot be settled while those fields are first read. The id
// 'a' fills both an object field and a Transform field: the field's type decides what it resolves
// to. 'rec' names a component directly.
constexpr const char* kGood = R"({
  "objects": [
    { "id": "a", "name": "A", "position": [1, 2, 3],
      "components": [ { "type": "Recorder", "id": "rec", "fields": { "label": "A" } } ] },
    { "id": "k", "name": "K", "tag": "Player",
      "components": [ { "type": "Kitchen", "fields": {
          "count": -7, "speed": 2.5, "flag": true, "text": "hi", "offset": [2, 0, 2],
          "tint": "#ff800080", "other": "a", "spot": "a", "recorder": "rec",
          "list": ["a", null, "c"], "cues": [ { "Target": "c", "Time": 3 } ] } } ],
      "children": [ { "id": "c", "name": "C", "active": false } ] }
  ]
})";

TEST_F(SceneLoad, ReadsEveryFieldKindAndResolvesReferences) {
  ASSERT_TRUE(world->loadSceneFromText(kGood, "good.json"));
  auto* k = world->findObjectOfType<Kitchen>();
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->count, -7);
  EXPECT_FLOAT_EQ(k->speed, 2.5f);
  EXPECT_TRUE(k->flag);
  EXPECT_EQ(k->text, "hi");
  EXPECT_EQ(k->offset, Vec3(2, 0, 2));
  // The byte 80 (hex, 128 in decimal) stands second and fourth in "#ff800080", so green and alpha
  // both come out near 0.502.
  EXPECT_NEAR(k->tint.g, 128 / 255.0f, 1e-6);
  EXPECT_NEAR(k->tint.a, 128 / 255.0f, 1e-6);
  ASSERT_TRUE(k->other);
  EXPECT_EQ(k->other->name(), "A");
  EXPECT_EQ(k->spot->position(), Vec3(1, 2, 3));
  EXPECT_EQ(k->recorder->label, "A");
  ASSERT_EQ(k->list.size(), 3u);
  // A null entry keeps its slot as an empty reference, so 'c' stays at index 2.
  EXPECT_FALSE(k->list[1]);
  EXPECT_EQ(k->list[2]->name(), "C");
  EXPECT_FALSE(k->list[2]->activeInHierarchy());
  ASSERT_EQ(k->cues.size(), 1u);
  EXPECT_EQ(k->cues[0].Target->gameObject().name(), "C");
  EXPECT_FLOAT_EQ(k->cues[0].Time, 3.0f);
  EXPECT_EQ(k->gameObject().tag(), "Player");
  // Loading runs awake and enable before it returns. There is no start entry because no frame has
  // been stepped yet.
  EXPECT_EQ(journal(), (std::vector<std::string>{"A.awake", "A.enable"}));
}

struct BadCase {
  const char* what;
  const char* text;
  const char* expected;  // fragment of the one error line
};

// Fragments name the file, the object path, the field and the reason. A child is given by its
// path, as in 'A/B', and a list entry by its index. The numeric rows probe different limits:
// 3000000000 is above the 32-bit maximum 2147483647, and 1e39 fits a double but not a float (about
// 3.4e38). 1e309 fits neither, so it is refused while the text is being read, and its message has
// the bare key 'speed' and a line number.
const BadCase kBadCases[] = {
    {"syntax", R"({"objects": [ {"name": "A",} ]})", "bad.json: syntax error at line 1"},
    {"unknown component", R"({"objects": [ {"name": "A", "components": [ {"type": "Nope"} ]} ]})",
     "bad.json: object 'A': field 'components[0].type': unknown component type 'Nope'"},
    {"unknown field", R"({"objects": [ {"name": "A", "components": [ {"type": "Kitchen", "fields": {"cnt": 1}} ]} ]})",
     "object 'A': field 'Kitchen.cnt': unknown field"},
    {"wrong type", R"({"objects": [ {"name": "A", "components": [ {"type": "Kitchen", "fields": {"count": "x"}} ]} ]})",
     "object 'A': field 'Kitchen.count': expected an integer"},
    {"float for int", R"({"objects": [ {"name": "A", "components": [ {"type": "Kitchen", "fields": {"count": 1.5}} ]} ]})",
     "field 'Kitchen.count': expected an integer"},
    {"int out of range",
     R"({"objects": [ {"name": "A", "components": [ {"type": "Kitchen", "fields": {"count": 3000000000}} ]} ]})",
     "field 'Kitchen.count': integer out of range"},
    {"dangling reference",
     R"({"objects": [ {"name": "A", "components": [ {"type": "Kitchen", "fields": {"other": "ghost"}} ]} ]})",
     "object 'A': field 'Kitchen.other': no object or component with id 'ghost'"},
    {"reference of wrong kind",
     R"({"objects": [ {"id": "b", "name": "B"}, {"name": "A", "components": [ {"type": "Kitchen", "fields": {"recorder": "b"}} ]} ]})",
     "object 'A': field 'Kitchen.recorder': object 'b' has no component of the expected type"},
    {"bad nested record",
     R"({"objects": [ {"name": "A", "components": [ {"type": "Kitchen", "fields": {"cues": [ {"Time": true} ]}} ]} ]})",
     "field 'Kitchen.cues': [0]: Time: expected a number"},
    {"duplicate id", R"({"objects": [ {"id": "x", "name": "A"}, {"id": "x", "name": "B"} ]})",
     "object 'B': field 'id': duplicate id 'x'"},
    {"unknown object key", R"({"objects": [ {"name": "A", "colour": 1} ]})", "object 'A': field 'colour': unknown key"},
    {"missing prefab", R"({"objects": [ {"name": "A", "prefab": "prefabs/none.json"} ]})",
     "field 'prefab': cannot load prefab 'prefabs/none.json'"},
    {"nested child error", R"({"objects": [ {"name": "A", "children": [ {"name": "B", "position": [1, 2]} ]} ]})",
     "object 'A/B': field 'position': expected [x, y, z]"},
    // Numbers beyond what the JSON library or the field can hold.
    {"number beyond a double", R"({"objects": [ {"name": "A", "components": [ {"type": "Kitchen", "fields": {"speed": 1e309}} ]} ]})",
     "bad.json: object 'A': field 'speed': unreadable value at line 1"},
    {"number beyond a float", R"({"objects": [ {"name": "A", "components": [ {"type": "Kitchen", "fields": {"speed": 1e39}} ]} ]})",
     "object 'A': field 'Kitchen.speed': number out of range"},
    {"position beyond a float", R"({"objects": [ {"name": "A", "position": [0, -1e300, 0]} ]})",
     "object 'A': field 'position': number out of range"},
    {"uniform scale beyond a float", R"({"objects": [ {"name": "A", "scale": 1e40} ]})",
     "object 'A': field 'scale': number out of range"},
    {"vector entry beyond a float", R"({"objects": [ {"name": "A", "components": [ {"type": "Kitchen", "fields": {"offset": [1, 2, 1e200]}} ]} ]})",
     "object 'A': field 'Kitchen.offset': number out of range"},
};

TEST_F(SceneLoad, BadFileIsRejectedWholeWithOneErrorAndThePreviousSceneStays) {
  // The Recorder makes a wrong teardown visible: a disable or destroy call on the old scene would
  // show up in the journal.
  ASSERT_TRUE(world->loadSceneFromText(R"({"objects": [ {"name": "Before", "components": [ {"type": "Recorder"} ]} ]})",
                                       "before.json"));
  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(c.what);
    // The rows share one world. Without clearing, an error from the row before would add to the
    // count, and the first scene's own awake and enable would break the empty journal check.
    logs.clear();
    journal().clear();
    logs.allowAnyErrors();
    EXPECT_FALSE(world->loadSceneFromText(c.text, "bad.json"));
    int errors = 0;
    for (const auto& l : logs.lines()) errors += l.level == LogLevel::Error;
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(logs.contains(c.expected, LogLevel::Error)) << (logs.lines().empty() ? "" : logs.lines()[0].text);
    EXPECT_TRUE(journal().empty()) << "no lifecycle call may run for a rejected file";
    ASSERT_EQ(world->objects().size(), 1u);
    EXPECT_EQ(world->objects()[0]->name(), "Before");
    EXPECT_EQ(world->currentScene(), "before.json");
  }
}

TEST_F(SceneLoad, PrefabsInstantiateAtAPoseUnderAParentWithTheirOwnIds) {
  write("prefabs/foot.json", R"({"root": {"id": "root", "name": "Foot",
      "components": [ {"type": "Kitchen", "fields": {"other": "toe"}} ],
      "children": [ {"id": "toe", "name": "Toe", "position": [0, 0, 1]} ]}})");
  auto bp = world->prefab("prefabs/foot.json");
  ASSERT_NE(bp, nullptr);
  auto& parent = world->createObject("Trail");
  parent.transform().setPosition({10, 0, 0});
  // The pose is in world space even when a parent is given: with 'Trail' at x = 10 and the
  // instance at x = 12, the local x becomes 2.
  GameObject* a = world->instantiate(*bp, {12, 0, 0}, quatFromEulerDegrees({0, 90, 0}), &parent.transform());
  GameObject* b = world->instantiate(*bp, {0, 0, 0}, Quat(1, 0, 0, 0));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->transform().parent(), &parent.transform());
  EXPECT_NEAR(glm::distance(a->transform().position(), Vec3(12, 0, 0)), 0.0f, 1e-5f);
  // Toe sits at local (0, 0, 1), and the 90 degree turn about Y carries +Z to +X, so it lands at x
  // = 12 + 1 = 13.
  EXPECT_NEAR(glm::distance(a->transform().child(0)->position(), Vec3(13, 0, 0)), 0.0f, 1e-5f);
  // Each copy refers to its own child.
  EXPECT_EQ(a->getComponent<Kitchen>()->other.get(), &a->transform().child(0)->gameObject());
  // Both copies contain an object with the id 'toe', so the lookup has to stay within the copy
  // being made. This check would catch a reference left on the first copy.
  EXPECT_EQ(b->getComponent<Kitchen>()->other.get(), &b->transform().child(0)->gameObject());
}

TEST_F(SceneLoad, PrefabInstanceInASceneTakesOverrides) {
  write("prefabs/rock.json", R"({"root": {"name": "Rock", "components": [ {"type": "Kitchen", "fields": {"count": 1}} ]}})");
  // The instance's entries are laid over those of the prefab. Its Kitchen changes the one the
  // prefab already has, from count 1 to 9, so the search below finds two in all and not three.
  ASSERT_TRUE(world->loadSceneFromText(R"({"objects": [
      {"id": "r", "prefab": "prefabs/rock.json", "name": "BigRock", "position": [0, 1, 0],
       "components": [ {"type": "Kitchen", "fields": {"count": 9}} ]},
      {"name": "Ref", "components": [ {"type": "Kitchen", "fields": {"other": "r"}} ]} ]})"));
  auto kitchens = world->findObjectsOfType<Kitchen>();
  ASSERT_EQ(kitchens.size(), 2u);
  EXPECT_EQ(kitchens[0]->count, 9);
  EXPECT_EQ(kitchens[0]->gameObject().name(), "BigRock");
  EXPECT_EQ(kitchens[1]->other->name(), "BigRock");
}

TEST_F(SceneLoad, SceneChangeKeepsSurvivorsAndRemovesTheRest) {
  write("scenes/one.json", R"({"objects": [
      {"name": "Keep", "survive": true, "components": [ {"type": "Recorder", "fields": {"label": "keep"}} ]},
      {"name": "Drop", "components": [ {"type": "Recorder", "fields": {"label": "drop"}} ]} ]})");
  write("scenes/two.json", R"({"objects": [ {"name": "New", "components": [ {"type": "Recorder", "fields": {"label": "new"}} ]} ]})");
  world->registerScene("One", "scenes/one.json");
  world->registerScene("Two", "scenes/two.json");
  ASSERT_TRUE(world->loadSceneNow("One"));
  auto& late = world->createObject("LateSurvivor");
  world->dontDestroyOnLoad(late);
  // Lets the first scene's objects get past their start calls, so the journal of the next frame
  // holds no start entries.
  frames(1);
  journal().clear();
  ASSERT_TRUE(world->loadScene("Two"));
  EXPECT_EQ(world->currentScene(), "One");  // takes effect at the end of the frame
  frames(1);
  EXPECT_EQ(world->currentScene(), "Two");
  std::vector<std::string> names;
  for (auto* o : world->objects()) names.push_back(o->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Keep", "LateSurvivor", "New"}));
  // The old scene gets its whole frame first: update for both objects, then late for both. 'drop'
  // is then taken down before 'new' wakes. 'keep' is neither disabled nor woken again, and 'new'
  // has no start or update because its first frame is still to come.
  EXPECT_EQ(journal(), (std::vector<std::string>{"keep.update", "drop.update", "keep.late", "drop.late",
                                                 "drop.disable", "drop.destroy", "new.awake", "new.enable"}));
}

TEST_F(SceneLoad, UnknownSceneIsAClearErrorAndChangesNothing) {
  logs.expectError("unknown scene 'Nowhere'");
  EXPECT_FALSE(world->loadScene("Nowhere"));
  auto h = world->loadSceneAsync("Nowhere");
  // Even for an unknown name the handle can be used at once, and it reports the failure before a
  // frame has run.
  EXPECT_TRUE(h->failed());
  frames(2);
  EXPECT_EQ(world->currentScene(), "");
}

TEST_F(SceneLoad, AsyncLoadReportsProgressThenDoneThenSwitches) {
  write("scenes/two.json", R"({"objects": [ {"name": "New"} ]})");
  world->registerScene("Two", "scenes/two.json");
  auto& loader = world->createObject("Loader");
  (void)loader;
  auto h = world->loadSceneAsync("Two");
  EXPECT_FLOAT_EQ(h->progress(), 0.0f);
  EXPECT_FALSE(h->isDone());
  float last = 0.0f;
  int doneFrames = 0;
  // The limit turns a load that never finishes into a failed check below instead of an endless
  // loop.
  for (int i = 0; i < 600 && world->currentScene() != "Two"; ++i) {
    frames(1);
    EXPECT_GE(h->progress(), last);
    last = h->progress();
    if (h->isDone()) {
      ++doneFrames;
      // Done is seen by the old scene for one frame before the switch.
      if (world->currentScene() != "Two") {
        EXPECT_NE(world->findObject("Loader"), nullptr);
      }
    }
  }
  EXPECT_EQ(world->currentScene(), "Two");
  EXPECT_TRUE(h->isDone());
  EXPECT_FLOAT_EQ(h->progress(), 1.0f);
  EXPECT_GE(doneFrames, 1);
  EXPECT_EQ(world->findObject("Loader"), nullptr);
}

TEST_F(SceneLoad, AsyncLoadOfABadFileFailsAndTheSceneStays) {
  logs.expectError("broken.json");
  write("scenes/broken.json", R"({"objects": [ {"name": "X", "components": [ {"type": "Nope"} ]} ]})");
  world->registerScene("Broken", "scenes/broken.json");
  world->createObject("Stay");
  auto h = world->loadSceneAsync("Broken");
  for (int i = 0; i < 300 && !h->failed(); ++i) frames(1);
  EXPECT_TRUE(h->failed());
  // A failed load does not count as done, so code that waits on isDone() alone would wait without
  // end.
  EXPECT_FALSE(h->isDone());
  EXPECT_NE(world->findObject("Stay"), nullptr);
}

TEST_F(SceneLoad, SceneTableGivesSeveralNamesOneFile) {
  write("scenes/shop.json", R"({"objects": [ {"name": "Shop"} ]})");
  write("scenes/table.json", R"({"InAppPurchase": "scenes/shop.json", "Inapp": "scenes/shop.json"})");
  ASSERT_TRUE(world->loadSceneTable("scenes/table.json"));
  ASSERT_TRUE(world->loadSceneNow("Inapp"));
  EXPECT_NE(world->findObject("Shop"), nullptr);
  // The same file under its other name is still a scene change: the first 'Shop' is replaced,
  // which leaves one object and not two.
  ASSERT_TRUE(world->loadSceneNow("InAppPurchase"));
  EXPECT_EQ(world->objects().size(), 1u);
}

}  // namespace
}  // namespace bt::test
