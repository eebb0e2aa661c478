#pragma once
// The jungle's light at an hour of the day and in a weather: where the sun and
// moon stand, the colour of the light, ambient, fog and sky. Pure maths, so the
// clock that drives it and the tests that check it need no renderer.
//
// Noon in clear weather is the scene's own authored look (the palette passed in);
// the other hours and weathers are worked out from it. Night is moonlit and kept
// bright enough to play by.

#include <optional>
#include <string_view>

#include <glm/glm.hpp>

namespace bt {

enum class Weather { Clear, Mist, Rain };

[[nodiscard]] std::string_view weatherName(Weather w);
[[nodiscard]] std::optional<Weather> parseWeather(std::string_view name);

// What the scene authors: its noon look in clear weather.
struct DayPalette {
  glm::vec3 lightColor{1.0f, 0.94f, 0.82f};
  float lightIntensity = 1.1f;
  glm::vec3 ambient{0.4f, 0.45f, 0.47f};
  glm::vec3 fogColor{0.62f, 0.74f, 0.66f};
  float fogStart = 18.0f;
  float fogEnd = 62.0f;
  glm::vec3 skyTop{0.33f, 0.58f, 0.86f};
  glm::vec3 skyHorizon{0.82f, 0.88f, 0.84f};
};

struct DayLight {
  glm::vec3 toSun{0.0f, 1.0f, 0.0f};   // unit, towards the sun (below the horizon at night)
  glm::vec3 toMoon{0.0f, -1.0f, 0.0f};
  glm::vec3 lightDirection{0.0f, -1.0f, 0.0f};  // the way the shading light travels: sun by day, moon by night
  glm::vec3 lightColor{1.0f};
  float lightIntensity = 1.0f;
  glm::vec3 ambient{0.4f};
  glm::vec3 fogColor{0.6f};
  float fogStart = 18.0f;
  float fogEnd = 62.0f;
  glm::vec3 skyTop{0.3f, 0.5f, 0.9f};
  glm::vec3 skyHorizon{0.8f};
  glm::vec3 sunDiscColor{1.0f};
  float stars = 0.0f;    // 0..1
  float rain = 0.0f;     // 0..1
  float wetness = 0.0f;  // 0..1
  bool night = false;    // fireflies are out
  float dark = 0.0f;     // 0 by day .. 1 once the sun is well down: what glows at night shows
};

// hour: 0..24 (wrapped), 6 sunrise, 12 noon, 18 sunset.
[[nodiscard]] DayLight dayLight(float hour, Weather weather, const DayPalette& noon = {});

// Hours wrapped into [0, 24).
[[nodiscard]] float wrapHour(float hour);

}  // namespace bt
