/*
 * Turns an hour and a weather name into the scene's light, fog, sky, rain, fireflies and rain
 * sound. start() copies the Environment's values into noon_, and apply() works from that copy each
 * time, so its results do not feed back into its input. update() moves the hour and weather while
 * Running, then calls apply(). LevelSky hands its values over through set(), and RainShelter
 * supplies the matrix passed on as the rain's roof.
 */
#include "level/JungleClock.h"

#include <algorithm>
#include <array>

#include "level/Captions.h"
#include "level/GameManager.h"
#include "platform/camera/Camera.h"
#include "platform/scene/AudioSource.h"
#include "platform/view/SceneRenderer.h"

namespace bt {

namespace {
// Free roam's weather round: mostly clear, with mist and rain between.
constexpr std::array<bt::Weather, 4> kRound{bt::Weather::Mist, bt::Weather::Clear, bt::Weather::Rain,
                                            bt::Weather::Clear};

glm::vec3 rgb(const Color& c) { return glm::vec3(c.vec()); }
}  // namespace

void JungleClock::reflect(Reflector<JungleClock>& r) {
  r.field("Hour", &JungleClock::Hour)
      .field("Weather", &JungleClock::Weather)
      .field("Running", &JungleClock::Running)
      .field("DayMinutes", &JungleClock::DayMinutes)
      .field("WeatherMinutes", &JungleClock::WeatherMinutes)
      .field("Fireflies", &JungleClock::Fireflies)
      .field("RainSound", &JungleClock::RainSound)
      .field("RainClipSeconds", &JungleClock::RainClipSeconds);
}

// The name is parsed on each call, so a change to Weather counts at once; one that does not parse
// is taken as clear.
bt::Weather JungleClock::weather() const { return parseWeather(Weather).value_or(bt::Weather::Clear); }

// May come before start(): without noon_ the values are only stored, and start() applies them.
// Clearing weatherClock_ gives the new weather its full WeatherMinutes.
void JungleClock::set(float hour, bt::Weather weather, bool running) {
  Hour = wrapHour(hour);
  Weather = std::string(weatherName(weather));
  Running = running;
  weatherClock_ = 0.0f;
  if (noon_) apply();
}

// Reads the Environment before the first apply(), which overwrites these same fields. Without an
// Environment the palette's defaults serve as noon.
void JungleClock::start() {
  DayPalette p;
  if (auto* env = gameObject().getComponent<Environment>()) {
    p.lightColor = rgb(env->sunColor);
    p.lightIntensity = env->sunIntensity;
    p.ambient = rgb(env->ambient);
    p.fogColor = rgb(env->fogColor);
    p.fogStart = env->fogStart;
    p.fogEnd = env->fogEnd;
    p.skyTop = rgb(env->skyTop);
    p.skyHorizon = rgb(env->skyHorizon);
  }
  noon_ = p;
  apply();
}

void JungleClock::update() {
  const float dt = world().time().deltaTime;
  if (Running && dt > 0.0f) {
    // With DayMinutes at 20, one second adds 24 / 1200 = 0.02 hours; zero or less holds the hour
    // still.
    if (DayMinutes > 0.0f) Hour = wrapHour(Hour + dt * 24.0f / (DayMinutes * 60.0f));
    weatherClock_ += dt;
    if (WeatherMinutes > 0.0f && weatherClock_ >= WeatherMinutes * 60.0f) {
      weatherClock_ = 0.0f;
      // Step round from wherever it stands, never staying in the same weather.
      const bt::Weather now = weather();
      bt::Weather next = kRound[std::size_t(weatherTurn_++) % kRound.size()];
      // One more step is enough, as neighbours in kRound differ, the last and first included. From
      // mist at turn 0 the pick is Mist again, so Clear is taken and the next turn brings Rain.
      if (next == now) next = kRound[std::size_t(weatherTurn_++) % kRound.size()];
      Weather = std::string(weatherName(next));
    }
  }
  apply();
}

void JungleClock::apply() {
  if (!noon_) return;
  light_ = dayLight(Hour, weather(), *noon_);
  if (auto* env = gameObject().getComponent<Environment>()) {
    env->sunDirection = light_.lightDirection;
    env->sunColor = Color{light_.lightColor.r, light_.lightColor.g, light_.lightColor.b, 1.0f};
    env->sunIntensity = light_.lightIntensity;
    env->ambient = Color{light_.ambient.r, light_.ambient.g, light_.ambient.b, 1.0f};
    env->fogColor = Color{light_.fogColor.r, light_.fogColor.g, light_.fogColor.b, 1.0f};
    env->fogStart = light_.fogStart;
    env->fogEnd = light_.fogEnd;
    env->skyTop = Color{light_.skyTop.r, light_.skyTop.g, light_.skyTop.b, 1.0f};
    env->skyHorizon = Color{light_.skyHorizon.r, light_.skyHorizon.g, light_.skyHorizon.b, 1.0f};
    env->toSun = light_.toSun;
    env->toMoon = light_.toMoon;
    env->sunDiscColor = light_.sunDiscColor;
    env->stars = light_.stars;
    env->rain = light_.rain;
    env->rainRoof = light_.rain > 0.0f ? nearestRoof() : std::nullopt;
    env->wetness = light_.wetness;
    env->night = light_.dark;
  }
  if (GameObject* flies = Fireflies.get()) {
    if (flies->activeSelf() != light_.night) flies->setActive(light_.night);
    const GameManager* gm = GameManager::Instance;
    if (light_.night && gm) {
      if (const Transform* p = gm->Player.get()) flies->transform().setPosition(p->position() + Vec3(0, 0.8f, 0));
    }
  }
  if (GameObject* sound = RainSound.get(); sound && light_.rain > 0.0f) {
    const double now = world().time().time;
    // rainPlayedAt_ starts far in the past, so the first rain sounds at once. A later shower waits
    // out what is left of RainClipSeconds, so clips do not pile up.
    if (now - rainPlayedAt_ >= double(RainClipSeconds)) {
      rainPlayedAt_ = now;
      if (auto* source = sound->getComponent<AudioSource>()) source->Play();
    }
    if (!rainCaptioned_) captions::say(world(), "Rain falling");
    rainCaptioned_ = true;
  }
  if (light_.rain <= 0.0f) rainCaptioned_ = false;
}

std::optional<Mat4> JungleClock::nearestRoof() const {
  const std::vector<RainShelter*> roofs = world().findObjectsOfType<RainShelter>();
  if (roofs.empty()) return std::nullopt;
  const Camera* cam = Camera::current(world());
  const Vec3 eye = cam ? cam->transform().position() : Vec3(0.0f);
  const RainShelter* best = nullptr;
  float bestD2 = 0.0f;
  for (const RainShelter* r : roofs) {
    const Vec3 d = r->transform().position() - eye;
    if (!best || glm::dot(d, d) < bestD2) best = r, bestD2 = glm::dot(d, d);
  }
  return best->roof();
}

void RainShelter::reflect(Reflector<RainShelter>& r) {
  r.field("Center", &RainShelter::Center).field("Size", &RainShelter::Size);
}

Mat4 RainShelter::roof() const {
  // The floor keeps a flat box from dividing by zero, and abs accepts a negative Size.
  const Vec3 half = glm::max(0.5f * glm::abs(Size), Vec3(1e-4f));
  // Applied right to left: world to object units, Center to the origin, then half sizes to 1. With
  // Size 1, a point 0.5 from Center along an axis lands on 1.
  return glm::scale(Mat4(1.0f), 1.0f / half) * glm::translate(Mat4(1.0f), -Center) * transform().worldToLocalMatrix();
}

void LevelSky::reflect(Reflector<LevelSky>& r) {
  r.field("Hour", &LevelSky::Hour).field("Weather", &LevelSky::Weather).field("Running", &LevelSky::Running);
}

void LevelSky::onEnable() {
  if (auto* clock = world().findObjectOfType<JungleClock>()) {
    clock->set(Hour, parseWeather(Weather).value_or(bt::Weather::Clear), Running);
  }
}

}  // namespace bt
