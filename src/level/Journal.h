#pragma once
// The journal: an entry for each kind of creature and each part of the jungle,
// unlocked the first time one is met (within kSeeMetres of the character the
// player steers) or the place entered. An entry's unlock is the store key
// "journal_<key>"; entries added later (new creatures) are one more line in the
// catalogue and unlock through journal::unlock like any other. A kind of free
// roam's finds is unlocked by the store's finds themselves (keys::FreeFinds),
// so finds made before the journal knew them count too.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/prefs/PrefStore.h"

namespace bt {

namespace journal {

enum class Kind { Creature, Place, Find };

struct Entry {
  const char* key;
  const char* title;
  const char* line;  // one line about it, shown once unlocked
  Kind kind;
  // How a creature is known in the scene: by its model, and by its tag when one model plays several parts.
  const char* model = nullptr;
  const char* tag = nullptr;
  // A find's kind as its store keys end: "found_<region>_<find>".
  const char* find = nullptr;
};

inline constexpr float kSeeMetres = 20.0f;  // a creature this near is met: near enough to tell what it is

const std::vector<Entry>& entries();
std::string key(std::string_view entry);
// The picture of an entry, a sprite name ("journal/scorpion").
std::string picture(const Entry& e);
bool unlocked(PrefStore& prefs, std::string_view entry);
// True when it was locked until now.
bool unlock(PrefStore& prefs, std::string_view entry);
int unlockedCount(PrefStore& prefs);
// Free roam's finds: how many there are in a region (0 for a place without
// any) and of them found; of one kind across the regions; and in all.
int findsIn(std::string_view region);
int foundIn(PrefStore& prefs, std::string_view region);
int findsOfKind(std::string_view find);
int foundOfKind(PrefStore& prefs, std::string_view find);
int findsTotal();
int foundTotal(PrefStore& prefs);
// The creature entry a model (with the object's tag) belongs to, or null.
const Entry* creatureFor(std::string_view model, std::string_view tag);

}  // namespace journal

// A part of the jungle as the journal knows it: a circle (Radius > 0) or a box
// of half sizes HalfX, HalfZ round (X, Z). One entry may have several.
struct JournalPlace {
  std::string Key;
  float X = 0.0f, Z = 0.0f;
  float Radius = 0.0f;
  float HalfX = 0.0f, HalfZ = 0.0f;

  bool contains(float x, float z) const;
  static void reflect(Reflector<JournalPlace>& r) {
    r.field("Key", &JournalPlace::Key)
        .field("X", &JournalPlace::X)
        .field("Z", &JournalPlace::Z)
        .field("Radius", &JournalPlace::Radius)
        .field("HalfX", &JournalPlace::HalfX)
        .field("HalfZ", &JournalPlace::HalfZ);
  }
};

// In the game scene: looks round the character the player steers a few times a
// second and unlocks what it meets and where it is.
class JournalWatch : public Component {
 public:
  std::vector<JournalPlace> Places;
  float Every = 0.25f;  // seconds between looks

  // One look now (tests call it).
  void look();

  static void reflect(Reflector<JournalWatch>& r);

 protected:
  void update() override;

 private:
  float wait_ = 0.0f;
};

}  // namespace bt
