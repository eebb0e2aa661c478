#include "level/GameManager.h"

#include "level/GameManagerParts.h"
#include "level/PrefKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/world/AnimatorComponent.h"

namespace bt {

using namespace gm_detail;

// ---------------------------------------------------------------- cameras

const StartCutScene* GameManager::cutScene() const {
  // ID counts from zero. A negative ID or one past the list gives null, which the callers take as
  // a level without a flight.
  if (ID < 0 || std::size_t(ID) >= CutSceneNo.size()) return nullptr;
  return &CutSceneNo[std::size_t(ID)];
}

void GameManager::f_StartCutScene() {
  setObjectActive(MainCamera, false);
  setObjectActive(CutSceneCam, true);
  StartScene = true;
  const StartCutScene* r = cutScene();
  Camera* cam = CutSceneCam.get();
  if (r && cam) {
    if (Transform* s = r->StartPoint.get()) {
      cam->transform().setPosition(s->position());
      cam->transform().setRotation(s->rotation());
    }
    cam->transform().translate(cam->transform().forward() * world().deltaTime());
  }
  // A level without a flight record still reaches its info panel. A flight
  // that starts again (after the intro) owns the panel: the earlier one's wait
  // is dropped, so the panel opens once, at the end of the last flight.
  infoWait_.stop();
  infoWait_ = StartCoroutine(infoBoxAfter(r ? r->TimeOfScene : 3.0f));
}

Routine GameManager::infoBoxAfter(float seconds) {
  co_await WaitSeconds{seconds};
  ShowInfoBox();
}

void GameManager::flightStep() {
  const StartCutScene* r = cutScene();
  Camera* cam = CutSceneCam.get();
  if (!r || !cam) return;
  Transform* target = r->TargetPoint.get();
  if (!target) return;
  const Vec3 from = cam->transform().position();
  const Vec3 to = target->position();
  const float maxStep = 2.0f * world().deltaTime();
  const Vec3 d = to - from;
  const float dist = glm::length(d);
  // Speed is 2 units per second, so a frame of 0.02 s moves 0.04. A remaining distance within that
  // step lands exactly on the target, which prevents overshoot and keeps d / dist from dividing by
  // zero.
  cam->transform().setPosition(dist <= maxStep ? to : from + d / dist * maxStep);
}

void GameManager::ShowInfoBox() {
  StartScene = false;
  setObjectActive(MainCamera, true);
  setObjectActive(CutSceneCam, false);
  setObjectActive(InfoBox, true);
  if (Image* map = MiniMap.get()) {
    if (auto* animator = map->gameObject().getComponent<AnimatorComponent>()) animator->SetBool("mapshow", true);
  }
}

void GameManager::OnFiestCamera() {
  setObjectActive(FirstCamCutScene, true);
  prefsOf(world()).setInt(keys::StartScene, 1);
}

// LastCamera calls this when its wait ends. The opening flight then starts afresh, and ShowInfoBox
// follows it once more.
void GameManager::AfterFirstCamera() {
  LoadLevel();
  f_StartCutScene();
  HideCanvas();
}

void GameManager::setActiveCharacter(Ref<Transform> character) { activeCharacter_ = std::move(character); }

// The success camera travels with the active character as its first child.
Transform* GameManager::successCamera() const {
  Transform* character = activeCharacter_.get();
  return character ? character->child(0) : nullptr;
}

void GameManager::OnSuccessCam() {
  if (Transform* cam = successCamera()) cam->gameObject().setActive(true);
  setObjectActive(MainCamera, false);
  HideCanvas();
}

void GameManager::OffSuccessCam() {
  if (Transform* cam = successCamera()) cam->gameObject().setActive(false);
  setObjectActive(MainCamera, true);
}

}  // namespace bt
