#pragma once
// Free play's goals, on the free level's root: enemy dens to clear, chickens
// to hunt, and food and water that grow back after a while, each counted on
// screen. The best tally is kept in the store ("FreeBest"); clearing every den
// wins the free level. A chicken caught comes back after ChickenBackSeconds,
// and is there to be hunted again. Free play opens with the intro camera over the jungle;
// the opening flight and the info panel follow it.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Graphics.h"

namespace bt {

class FreeRoam : public Component {
 public:
  std::vector<Ref<GameObject>> Dens;      // a den's guards are its children tagged "Enemy"
  std::vector<Ref<GameObject>> Chickens;
  std::vector<Ref<GameObject>> Food;      // spots taken by walking in, back after RegrowSeconds
  float RegrowSeconds = 40.0f;
  float ReachDistance = 1.6f;
  Ref<Text> TallyText;
  bool Intro = true;
  // A caught chicken comes back where it first stood, this long after.
  float ChickenBackSeconds = 60.0f;
  std::string ChickenPrefab = "prefabs/creatures/chicken.json";

  // What the tally shows, for tests.
  int densCleared() const { return densCleared_; }
  int chickensHunted() const { return chickensHunted_; }
  int foodTaken() const { return foodTaken_; }
  int score() const { return densCleared_ * 10 + chickensHunted_ * 3 + foodTaken_; }

  static void reflect(Reflector<FreeRoam>& r);

 protected:
  void start() override;
  void update() override;

 private:
  void count();
  void showTally();
  void bringChickensBack(double now);
  std::vector<double> regrowAt_;  // per food spot; 0 while it stands
  struct ChickenHome {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Transform* parent = nullptr;
    bool alive = false;
    double backAt = 0.0;
  };
  std::vector<ChickenHome> chickenHomes_;
  int chickensCaught_ = 0;
  int denCount_ = 0, chickenCount_ = 0;
  int densCleared_ = -1, chickensHunted_ = -1, foodTaken_ = 0;
  int best_ = 0;
  bool introDone_ = false;
  bool won_ = false;
};

}  // namespace bt
