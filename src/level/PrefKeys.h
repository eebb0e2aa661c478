#pragma once
// Every preference key the game uses, in one place. Values are 32-bit integers;
// an absent key reads as 0 (the shop's wipe alone reads "TotalMoney" with 20000).
// Flags hold 1 for yes; the audio keys hold 0 for on and 1 for off.

#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"

namespace bt::keys {

inline constexpr const char* Level = "Level";            // the level the game scene plays in story mode
inline constexpr const char* SavedLevel = "SavedLevel";  // the highest open level
inline constexpr const char* Mode = "mode";              // 0 story, 1 free mode
inline constexpr const char* ModeLock = "modelock";      // 1 once free mode is open
inline constexpr const char* TotalMoney = "TotalMoney";  // the coin balance
inline constexpr const char* Rated = "Rated";            // 1 once a rating was submitted
inline constexpr const char* Music = "music";            // 0 on, 1 off
inline constexpr const char* Sound = "sound";            // 0 on, 1 off
inline constexpr const char* CollectedDay = "CollectedDay";  // rewards collected in this seven-day cycle
// The local date the next daily reward is due, in days from 1970-01-01: a full
// date, so the turn of the year neither pays twice nor withholds a reward.
inline constexpr const char* RewardDueDate = "reward_due_date";
// The due day of the year alone, as stores written before the full date hold it;
// read only while "reward_due_date" is absent.
inline constexpr const char* NextDay = "NextDay";
// Look settings of the settings panels: sensitivity in percent (absent or 0 reads as 100),
// and 1 to turn the vertical look upside down.
inline constexpr const char* LookSensitivity = "look_sensitivity";
inline constexpr const char* InvertLook = "invert_y";
// 1 keeps the touch stick where it is drawn instead of under the thumb.
inline constexpr const char* FixedStick = "fixed_stick";
// 0 Normal, 1 Gentle (enemies bite for half, the rabbit's side heals between fights).
inline constexpr const char* Difficulty = "difficulty";
// The story level last lost, plus one (0: none). A retry is a new load of the
// game scene, so the skip button learns from here that this level was lost
// before; cleared when another level starts or this one is won.
inline constexpr const char* LostLevel = "lost_level";
// Skin keys come with the shop scene's list; these are the ones it uses.
inline constexpr const char* SkinKeys[] = {"duck1", "duck2", "duck3", "duck4", "duck5"};

// --- Controls, volumes, text size and the touch layout.
// Each gameplay action's key and pad button, in the order of input::Action: the
// control's number plus one, absent (0) for the default.
inline constexpr const char* KeyBindings[] = {"key_forward", "key_back", "key_left", "key_right",
                                              "key_jump",    "key_sprint", "key_bite", "key_eat"};
inline constexpr const char* PadBindings[] = {"pad_forward", "pad_back", "pad_left", "pad_right",
                                              "pad_jump",    "pad_sprint", "pad_bite", "pad_eat"};
// Music and effects volumes in percent plus one: absent (0) reads as 100%, 1 as silence.
// The "music" and "sound" switches still turn them off whatever these say.
inline constexpr const char* MusicVolume = "music_volume";
inline constexpr const char* EffectsVolume = "effects_volume";
// The text size in percent: 100, 125 or 150 (absent reads as 100).
inline constexpr const char* TextSize = "text_size";
// The touch stick's size and opacity in percent (absent reads as 100), and 1 for the
// left-handed layout: the stick on the right, the buttons on the left.
inline constexpr const char* StickSize = "stick_size";
inline constexpr const char* StickOpacity = "stick_opacity";
inline constexpr const char* LeftHanded = "left_handed";


// --- Captions and less motion.
// 1 shows a caption for each sound that matters.
inline constexpr const char* Captions = "captions";
// 1 holds the camera still where it would only sway or shake, and the hurt
// overlay to a plain border instead of a red flash.
inline constexpr const char* ReduceMotion = "reduce_motion";


// --- The family: names and what they have done together.
// Texts (getText): the names the player gave; absent or blank reads as the member's default name.
inline constexpr const char* FamilyNameKeys[] = {"family_name_player", "family_name_mate", "family_name_kid0",
                                                 "family_name_kid1"};
// 1 once the naming card was answered after the mate joined / the kids were born.
inline constexpr const char* FamilyNamedMate = "family_named_mate";
inline constexpr const char* FamilyNamedKids = "family_named_kids";
// Per member (same order as the names): story levels won with it along, and enemies bitten while it was along.
inline constexpr const char* FamilyLevelsKeys[] = {"family_levels_player", "family_levels_mate", "family_levels_kid0",
                                                   "family_levels_kid1"};
inline constexpr const char* FamilyBitesKeys[] = {"family_bites_player", "family_bites_mate", "family_bites_kid0",
                                                  "family_bites_kid1"};


// --- Stars, achievements and the journal.
// A story level's stars, "stars_<level>": a mask, 1 won, 2 no one below half health, 4 within par.
inline constexpr const char* StarsPrefix = "stars_";
// "award_<name>": 1 once that achievement is earned (never taken back).
inline constexpr const char* AwardPrefix = "award_";
// Counts the achievements read: bites that landed, and enemies bitten to death by kind.
inline constexpr const char* BitesLanded = "count_bites";
inline constexpr const char* KillPrefix = "count_killed_";  // + the creature's model: "scorpion", "chicken"
// "den_<name>": 1 once that free-roam den was cleared.
inline constexpr const char* DenPrefix = "den_";
// "journal_<entry>": 1 once that journal entry was met or entered.
inline constexpr const char* JournalPrefix = "journal_";


// --- The jungle's clock, weather and the things found in free roam.
// Each find in free roam, 1 once found: five in each of the six regions. The
// scene names each find's object by its key, so this list is the whole count.
inline constexpr const char* FreeFinds[] = {
    "found_clearing_carrot", "found_clearing_egg", "found_clearing_mushroom", "found_clearing_flower", "found_clearing_nest",
    "found_meadow_carrot",   "found_meadow_egg",   "found_meadow_mushroom",   "found_meadow_flower",   "found_meadow_nest",
    "found_pond_carrot",     "found_pond_egg",     "found_pond_mushroom",     "found_pond_flower",     "found_pond_nest",
    "found_hills_carrot",    "found_hills_egg",    "found_hills_mushroom",    "found_hills_flower",    "found_hills_nest",
    "found_forest_carrot",   "found_forest_egg",   "found_forest_mushroom",   "found_forest_flower",   "found_forest_nest",
    "found_farm_carrot",     "found_farm_egg",     "found_farm_mushroom",     "found_farm_flower",     "found_farm_nest",
};

// Written but read by nothing.
inline constexpr const char* GotoPlayer = "goto_player";
inline constexpr const char* Tutorial = "Tutorial";
inline constexpr const char* Loading = "loading";
inline constexpr const char* StartScene = "StartScene";
// Read by the level control into a field nothing uses; nothing writes it.
inline constexpr const char* Texture = "Texture";

}  // namespace bt::keys

namespace bt {
// The world's preference store. Components reach the saved state only through it.
PrefStore& prefsOf(World& world);
}  // namespace bt
