#pragma once
// The jungle's small life, there to be looked at: birds perched by the paths
// that take off as the rabbit comes by and birds circling high over it,
// butterflies over the meadow, fish in the pond and frogs at the stream.
//
// Nothing here collides or touches play: each animal is a plain model moved
// here each frame. Only those near the main camera are on, so the far ones
// cost neither the update nor a draw; alike ones share one instanced draw.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class JungleLife : public Component {
 public:
  std::vector<Ref<Transform>> Birds;        // perched where placed until the rabbit comes near
  std::vector<Ref<Transform>> SkyBirds;     // circling high over the camera
  std::vector<Ref<Transform>> Butterflies;  // fluttering round where placed
  std::vector<Ref<Transform>> Fish;         // swimming rings round where placed
  std::vector<Ref<Transform>> Frogs;        // hopping now and then where placed
  Ref<Transform> Rabbit;                    // what startles the birds (none: the game's player)
  float NearMetres = 60.0f;
  float ScareMetres = 5.0f;

  static void reflect(Reflector<JungleLife>& r);

 protected:
  void start() override;
  void update() override;

 private:
  struct Animal {
    Transform* t = nullptr;
    Vec3 home{0.0f};
    Vec3 scale{1.0f};  // as placed: the wing beats scale across it
    float phase = 0.0f;
    double flownAt = -1.0;  // birds: when it took off (< 0 perched)
    Vec3 away{0.0f};        // birds: the way it flies off
  };
  void place(std::vector<Animal>& kind, const std::vector<Ref<Transform>>& refs);
  bool near(Animal& a, const Vec3& eye);
  std::vector<Animal> birds_, skyBirds_, butterflies_, fish_, frogs_;
};

}  // namespace bt
