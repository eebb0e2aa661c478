/*
 * Turns an hour, a weather and a noon palette into the light, sky and fog values for one moment.
 * The hour is wrapped, then gives the sun's height, and two weights drawn from that height (day
 * and twilight) blend night colours, the noon palette and dusk colours. Weather is applied last,
 * on top of the finished clear-sky result. Nothing is kept between calls, so equal inputs give
 * equal results.
 */
#include "platform/render/DayLight.h"

#include <algorithm>
#include <cmath>

namespace bt {

namespace {
constexpr float kPi = 3.14159265358979f;

// Eased step from 0 at a to 1 at b, flat at both ends. The edges must differ, or the division
// breaks down.
float smooth(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

glm::vec3 mix3(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }
}  // namespace

std::string_view weatherName(Weather w) {
  switch (w) {
    case Weather::Mist: return "mist";
    case Weather::Rain: return "rain";
    case Weather::Clear: break;
  }
  return "clear";
}

// Exact, case-sensitive match against weatherName, so the two stay in step; a new weather must
// also join this list to be parsed.
std::optional<Weather> parseWeather(std::string_view name) {
  for (Weather w : {Weather::Clear, Weather::Mist, Weather::Rain}) {
    if (name == weatherName(w)) return w;
  }
  return std::nullopt;
}

// Maps an hour into [0, 24): 25 gives 1 and -1 gives 23. NaN and infinity become noon.
float wrapHour(float hour) {
  if (!std::isfinite(hour)) return 12.0f;
  float h = std::fmod(hour, 24.0f);
  if (h < 0.0f) h += 24.0f;
  // Adding 24 to a tiny negative remainder can round to exactly 24, which must read as 0.
  return h >= 24.0f ? 0.0f : h;
}

DayLight dayLight(float hour, Weather weather, const DayPalette& noon) {
  DayLight d;
  const float h = wrapHour(hour);
  // The sun rises in the east (+X) at 6, stands high in the south at noon and
  // sets in the west at 18; the full moon stands opposite it.
  const float a = (h - 6.0f) / 24.0f * 2.0f * kPi;
  d.toSun = glm::normalize(glm::vec3(std::cos(a), std::sin(a) * 0.92f, 0.38f));
  d.toMoon = glm::normalize(glm::vec3(-d.toSun.x, -d.toSun.y, 0.45f));
  const float elevation = d.toSun.y;

  const float day = smooth(-0.2f, 0.35f, elevation);          // 0 night, 1 full day
  // Peaks at 1 with the sun on the horizon: at hour 6 the elevation is 0, so twilight is 1 while
  // day is about 0.3.
  const float twilight = std::exp(-(elevation * elevation) / (0.22f * 0.22f));  // near the horizon
  d.night = elevation < -0.1f;
  d.dark = 1.0f - day;

  // Light: the sun by day, the moon once the sun is well down; never from below
  // the ground, which would light nothing the player sees.
  const bool sunLights = elevation > -0.06f;
  glm::vec3 toLight = sunLights ? d.toSun : d.toMoon;
  // The floor is applied before normalizing, so the final height can end slightly below 0.25.
  toLight.y = std::max(toLight.y, 0.25f);
  d.lightDirection = -glm::normalize(toLight);

  const glm::vec3 dawnLight{1.0f, 0.62f, 0.38f};
  const glm::vec3 moonLight{0.55f, 0.66f, 0.95f};
  if (sunLights) {
    d.lightColor = mix3(noon.lightColor, dawnLight, twilight * 0.85f);
    d.lightIntensity = noon.lightIntensity * (0.45f + 0.55f * day);
  } else {
    d.lightColor = moonLight;
    d.lightIntensity = 0.75f;
  }

  const glm::vec3 nightAmbient{0.36f, 0.4f, 0.58f};
  const glm::vec3 duskAmbient{0.42f, 0.34f, 0.36f};
  // Dusk goes over the night-to-noon blend; at noon twilight is almost 0, leaving the palette's
  // own colour.
  d.ambient = mix3(mix3(nightAmbient, noon.ambient, day), duskAmbient, twilight * 0.4f);

  const glm::vec3 nightTop{0.02f, 0.04f, 0.12f}, nightHorizon{0.08f, 0.11f, 0.2f};
  const glm::vec3 duskTop{0.24f, 0.28f, 0.52f}, duskHorizon{0.98f, 0.58f, 0.38f};
  d.skyTop = mix3(mix3(nightTop, noon.skyTop, day), duskTop, twilight * 0.5f);
  d.skyHorizon = mix3(mix3(nightHorizon, noon.skyHorizon, day), duskHorizon, twilight * 0.75f);
  const glm::vec3 nightFog{0.1f, 0.13f, 0.22f}, duskFog{0.66f, 0.52f, 0.5f};
  d.fogColor = mix3(mix3(nightFog, noon.fogColor, day), duskFog, twilight * 0.55f);
  d.fogStart = noon.fogStart;
  d.fogEnd = noon.fogEnd;
  d.sunDiscColor = mix3(glm::vec3(1.0f, 0.97f, 0.86f), glm::vec3(1.0f, 0.55f, 0.25f), twilight);
  d.stars = 1.0f - smooth(-0.25f, -0.02f, elevation);

  switch (weather) {
    case Weather::Mist: {
      // Close, pale and soft: the light spreads out, the far trees go.
      const glm::vec3 pale = glm::vec3(0.78f, 0.82f, 0.82f) * (0.2f + 0.8f * day);
      d.fogColor = mix3(d.fogColor, pale, 0.7f);
      // Uses the fog colour already paled above, so the horizon melts into the fog; keep this
      // order.
      d.skyHorizon = mix3(d.skyHorizon, d.fogColor, 0.8f);
      d.skyTop = mix3(d.skyTop, d.fogColor, 0.5f);
      d.fogStart = noon.fogStart * 0.2f;
      d.fogEnd = noon.fogEnd * 0.55f;
      d.lightIntensity *= 0.7f;
      d.ambient *= 1.08f;
      d.stars *= 0.2f;
      break;
    }
    case Weather::Rain: {
      const glm::vec3 grey = glm::vec3(0.46f, 0.5f, 0.54f) * (0.22f + 0.78f * day);
      d.skyTop = mix3(d.skyTop, grey * 0.8f, 0.75f);
      d.skyHorizon = mix3(d.skyHorizon, grey, 0.75f);
      d.fogColor = mix3(d.fogColor, grey, 0.65f);
      d.fogStart = noon.fogStart * 0.6f;
      d.fogEnd = noon.fogEnd * 0.8f;
      d.lightIntensity *= 0.55f;
      d.ambient *= 0.92f;
      d.stars = 0.0f;
      d.rain = 1.0f;
      d.wetness = 1.0f;
      break;
    }
    case Weather::Clear: break;
  }
  return d;
}

}  // namespace bt
