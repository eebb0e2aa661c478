#pragma once
// The jungle's time of day and weather, on the scene's Environment object: each
// frame it sets the sun or moon, ambient, fog, sky and rain from the hour and the
// weather, taking the Environment's authored look as clear noon.
//
// A story level fixes its hour and weather (LevelSky on the level's root); free
// roam runs the clock, a whole day in DayMinutes, and turns the weather every
// WeatherMinutes. At night the fireflies come out round the player.

#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/DayLight.h"

namespace bt {

class JungleClock : public Component {
 public:
  float Hour = 12.0f;                // 0..24
  std::string Weather = "clear";     // "clear", "mist" or "rain"
  bool Running = false;              // the clock moves (free roam)
  float DayMinutes = 20.0f;          // a whole day, while running
  float WeatherMinutes = 3.0f;       // the weather turns this often, while running
  Ref<GameObject> Fireflies;         // on at night, kept round the player
  // Its AudioSource's clip is played again every RainClipSeconds while it rains:
  // one-shots, as the single looping channel is the music's.
  Ref<GameObject> RainSound;
  float RainClipSeconds = 5.9f;

  // Fixes or frees the clock (a level's own hour and weather).
  void set(float hour, bt::Weather weather, bool running);
  [[nodiscard]] float hour() const { return wrapHour(Hour); }
  [[nodiscard]] bt::Weather weather() const;
  [[nodiscard]] const DayLight& light() const { return light_; }

  static void reflect(Reflector<JungleClock>& r);

 protected:
  void start() override;
  void update() override;

 private:
  void apply();
  // The roof nearest the camera that draws, if any.
  [[nodiscard]] std::optional<Mat4> nearestRoof() const;
  std::optional<DayPalette> noon_;
  DayLight light_;
  float weatherClock_ = 0.0f;  // seconds in this weather, while running
  int weatherTurn_ = 0;
  double rainPlayedAt_ = -1e9;
  bool rainCaptioned_ = false;  // the caption tells of the rain once as it begins
};

// A roof over a box (the cave): no rain falls in it. The box is in the
// object's own units (it scales and turns with the model), centred on Center.
class RainShelter : public Component {
 public:
  Vec3 Center{0.0f};
  Vec3 Size{1.0f};

  // World points to the box's -1..1 cube.
  [[nodiscard]] Mat4 roof() const;
  static void reflect(Reflector<RainShelter>& r);
};

// On a level's root: the hour and weather that level plays in, set when it starts.
class LevelSky : public Component {
 public:
  float Hour = 12.0f;
  std::string Weather = "clear";
  bool Running = false;
  static void reflect(Reflector<LevelSky>& r);

 protected:
  void onEnable() override;
};

}  // namespace bt
