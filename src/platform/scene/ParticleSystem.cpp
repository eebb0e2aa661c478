/*
 * Simulates a particle emitter with its own random generator. Playing starts a cycle and emits the
 * burst; each update then ages and moves the live particles, drops the expired ones, and emits new
 * ones according to the rate. emit() draws every random number from rng_, so the order and number
 * of draws decide the result. appendTo() converts the live particles to the renderer's form
 * without changing them.
 */
#include "platform/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace bt {

namespace {
constexpr float kGravity = 9.81f;

// SplitMix64: the state only steps by an odd constant, and the shifts and multiplications scramble
// the returned copy. Any seed works, including 0.
std::uint64_t splitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

float ParticleSystem::random01() {
  // 24 bits: exact in a float, and the same on every platform (no std distributions).
  return float(splitMix(rng_) >> 40) * (1.0f / 16777216.0f);
}

void ParticleSystem::update() { simulate(world().deltaTime()); }

void ParticleSystem::awake() {
  if (playOnAwake) playSelf();
}

void ParticleSystem::playSelf() {
  // Seeded on the first play only. A later play continues the sequence, so it gives different
  // particles, and a changed seed has no effect by then.
  if (!played_) rng_ = seed;
  played_ = true;
  // Playing a system that already emits neither restarts its cycle nor repeats the burst.
  if (emitting_) return;
  emitting_ = true;
  cycleTime_ = 0.0f;
  pending_ = 0.0f;
  emit(burst);
}

void ParticleSystem::Play(bool withChildren) {
  if (!withChildren) {
    playSelf();
    return;
  }
  for (ParticleSystem* p : gameObject().getComponentsInChildren<ParticleSystem>(true)) p->playSelf();
}

void ParticleSystem::Stop(bool withChildren) {
  if (!withChildren) {
    emitting_ = false;
    return;
  }
  for (ParticleSystem* p : gameObject().getComponentsInChildren<ParticleSystem>(true)) p->emitting_ = false;
}

void ParticleSystem::Clear(bool withChildren) {
  if (!withChildren) {
    particles_.clear();
    return;
  }
  for (ParticleSystem* p : gameObject().getComponentsInChildren<ParticleSystem>(true)) p->particles_.clear();
}

void ParticleSystem::emit(int count) {
  if (count <= 0) return;
  const Transform& t = transform();
  const Vec3 origin = t.position();
  Vec3 axis = t.rotation() * direction;
  // A zero direction can't be normalized without producing NaN, so it falls back to straight up.
  axis = glm::dot(axis, axis) > 1e-12f ? glm::normalize(axis) : kUp;
  // The helper must not be parallel to the axis, or the cross product would be zero. For an axis
  // pointing up, kRight is used; u and v then span the plane across the axis.
  const Vec3 helper = std::abs(axis.y) < 0.9f ? kUp : kRight;
  const Vec3 u = glm::normalize(glm::cross(helper, axis));
  const Vec3 v = glm::cross(axis, u);
  const float cosMax = std::cos(glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f)));
  // Particles over the cap are dropped, not owed to a later frame.
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
    // Choosing the cosine evenly, not the angle, spreads directions evenly over the cone instead
    // of crowding them at its axis. For 60 degrees cosMax is 0.5, so a draw of 0.5 gives 0.75,
    // about 41 degrees off the axis.
    const float cosT = 1.0f - random01() * (1.0f - cosMax);
    const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    const float phi = random01() * 6.2831853f;
    const Vec3 dir = axis * cosT + (u * std::cos(phi) + v * std::sin(phi)) * sinT;
    Vec3 start = origin;
    if (radius > 0.0f) {
      // The square root spreads starts evenly over the disc's area: a draw of 0.25 lands at half
      // the radius.
      const float r = radius * std::sqrt(random01());
      const float a = random01() * 6.2831853f;
      start += (u * std::cos(a) + v * std::sin(a)) * r;
    }
    LiveParticle p;
    p.position = start;
    p.velocity = dir * startSpeed;
    p.lifetime = startLifetime;
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
  }
}

void ParticleSystem::simulate(float dt) {
  if (dt <= 0.0f) return;
  const Vec3 g(0.0f, -gravity * kGravity, 0.0f);
  // Live particles move before new ones are emitted, so a new particle keeps age 0 and its start
  // position until the next step. Removing the expired ones first also frees room under
  // maxParticles.
  for (LiveParticle& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const LiveParticle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  if (!emitting_) return;

  float left = dt;
  // Splits the step where a cycle ends, so a long frame loses no emission or burst. With duration
  // 5, cycleTime_ 4.75, dt 0.5, rate 10 and pending_ 0, the first span of 0.25 owes 2.5 and emits
  // 2. The new cycle emits its burst, and the second span brings the remainder to 3 and emits 3.
  while (left > 0.0f && emitting_) {
    // A duration shortened below the time already run ends the cycle now.
    const float span = duration > 0.0f ? std::clamp(duration - cycleTime_, 0.0f, left) : left;
    pending_ += emissionRate * span;
    const int whole = int(pending_);
    pending_ -= float(whole);
    emit(whole);
    cycleTime_ += span;
    left -= span;
    if (duration > 0.0f && cycleTime_ >= duration) {
      if (!looping) {
        emitting_ = false;
      } else {
        cycleTime_ = 0.0f;
        emit(burst);
      }
    }
    // Without a positive duration the whole step is one span and no cycle ends: emission runs
    // until Stop, even when not looping, and the burst comes only from playing.
    if (duration <= 0.0f) break;
  }
}

void ParticleSystem::appendTo(std::vector<Particle>& out) const {
  for (const LiveParticle& p : particles_) {
    Particle q;
    q.position = p.position;
    q.size = p.size;
    q.color = {p.color.r, p.color.g, p.color.b, p.alpha()};
    out.push_back(q);
  }
}

void ParticleSystem::reflect(Reflector<ParticleSystem>& r) {
  r.field("emissionRate", &ParticleSystem::emissionRate)
      .field("burst", &ParticleSystem::burst)
      .field("duration", &ParticleSystem::duration)
      .field("looping", &ParticleSystem::looping)
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("startLifetime", &ParticleSystem::startLifetime)
      .field("startSpeed", &ParticleSystem::startSpeed)
      .field("startSize", &ParticleSystem::startSize)
      .field("startColor", &ParticleSystem::startColor)
      .field("gravity", &ParticleSystem::gravity)
      .field("direction", &ParticleSystem::direction)
      .field("spreadAngle", &ParticleSystem::spreadAngle)
      .field("radius", &ParticleSystem::radius)
      .field("maxParticles", &ParticleSystem::maxParticles)
      .field("seed", &ParticleSystem::seed)
      .field("additive", &ParticleSystem::additive)
      .field("texture", &ParticleSystem::texture)
      .op("Play", &ParticleSystem::playByName)
      .op("Stop", &ParticleSystem::stopByName);
}

}  // namespace bt
