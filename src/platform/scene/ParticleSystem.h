#pragma once
// A particle emitter: spawns particles from the object's position along its
// local `direction` (spread in a cone), moves them by their speed and gravity,
// and fades them out over their lifetime. Particles live in world space: they
// stay where they were emitted when the object moves.
//
// Play() and Stop() act on the system and the systems of its children. Stop
// ends emission only: live particles go on moving and fade out as usual, and
// isAlive() turns false once the last one is gone. Time is the world's game
// time (particles freeze at time scale 0). A system is deterministic: the same
// seed and the same frames give the same particles.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/Math.h"
#include "platform/render/Renderer.h"

namespace bt {

struct LiveParticle {
  Vec3 position{0.0f};
  Vec3 velocity{0.0f};
  float age = 0.0f;  // seconds
  float lifetime = 1.0f;
  float size = 0.2f;
  Color color;  // start colour; alpha fades with age (see alpha())
  [[nodiscard]] float alpha() const { return lifetime > 0.0f ? color.a * (1.0f - age / lifetime) : 0.0f; }
};

class ParticleSystem : public Component {
 public:
  float emissionRate = 10.0f;  // particles per second while emitting
  int burst = 0;               // particles emitted at once at the start of each cycle
  float duration = 5.0f;       // seconds of one emission cycle
  bool looping = true;         // a new cycle follows; otherwise emission ends after one
  bool playOnAwake = true;
  float startLifetime = 1.5f;
  float startSpeed = 2.0f;
  float startSize = 0.3f;
  Color startColor;
  float gravity = 0.0f;       // multiples of 9.81 m/s², downwards
  Vec3 direction{0.0f, 1.0f, 0.0f};  // local emission axis
  float spreadAngle = 25.0f;  // degrees from the axis
  float radius = 0.0f;        // particles start within this distance of the object
  int maxParticles = 1000;
  std::uint32_t seed = 1;
  bool additive = false;  // blending for the renderer
  std::string texture;    // assets/textures/<name>.png; empty: soft discs

  // With children: the systems of the whole subtree.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true);
  // Removes every live particle (emission state is kept).
  void Clear(bool withChildren = true);

  [[nodiscard]] bool isEmitting() const { return emitting_; }
  // Emitting, or particles still alive.
  [[nodiscard]] bool isAlive() const { return emitting_ || !particles_.empty(); }
  [[nodiscard]] const std::vector<LiveParticle>& particles() const { return particles_; }
  [[nodiscard]] std::size_t particleCount() const { return particles_.size(); }
  // Appends this system's particles as the renderer draws them.
  void appendTo(std::vector<Particle>& out) const;

  // Advances by `dt` seconds (the update does this with the frame time).
  void simulate(float dt);

  static void reflect(Reflector<ParticleSystem>& r);

 protected:
  void awake() override;
  void update() override;

 private:
  void emit(int count);
  float random01();
  void playSelf();
  // Delayed calls and buttons name operations without arguments.
  void playByName() { Play(); }
  void stopByName() { Stop(); }

  std::vector<LiveParticle> particles_;
  bool emitting_ = false;
  bool played_ = false;  // Play ran once (playOnAwake or by call)
  float cycleTime_ = 0.0f;
  float pending_ = 0.0f;  // fractional particles owed by the emission rate
  std::uint64_t rng_ = 0;
};

}  // namespace bt
