/*
 * Runs two coroutines in turn on the trail object: Begin places the walker and switches its
 * components on, then Prints lays a footprint each round and decides when a walk is over. The two
 * classes meet in NavMeshMove::distance, which Go and update measure and walkOver reads.
 * aimAtEnemy only sets the walker's position and its Destination; the path is planned by Go,
 * called from start for the first walk and from Prints for a repeated one.
 */
#include "missions/GuideTrail.h"

#include "level/GameManager.h"
#include "missions/QuestGame.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace bt {

void NavMeshMove::reflect(Reflector<NavMeshMove>& r) {
  r.field("Destination", &NavMeshMove::Destination)
      .field("StoppingDistance", &NavMeshMove::StoppingDistance)
      .field("speed", &NavMeshMove::speed);
}

void NavMeshMove::start() {
  if (auto* a = gameObject().getComponent<NavMeshAgent>()) agent = a->ref<NavMeshAgent>();
  Go();
}

void NavMeshMove::Go() {
  // Looks the agent up again, so that Go also works before start has run or when start found none.
  if (!agent) {
    if (auto* a = gameObject().getComponent<NavMeshAgent>()) agent = a->ref<NavMeshAgent>();
  }
  NavMeshAgent* a = agent.get();
  Transform* goal = Destination.get();
  if (!a || !goal) return;
  a->speed = speed;
  // Taken once: a goal that moves later doesn't change the walk.
  a->SetDestination(goal->position());
  // Measured at once, because distance begins at 0 and walkOver takes a value that low as arrived.
  distance = glm::distance(transform().position(), goal->position());
}

void NavMeshMove::update() {
  // Without a goal the last distance stays, which is why walkOver tests Destination separately for
  // enemies.
  if (Transform* goal = Destination.get()) distance = glm::distance(transform().position(), goal->position());
}

void FootPrint_Instan::reflect(Reflector<FootPrint_Instan>& r) {
  r.field("NavObj", &FootPrint_Instan::NavObj)
      .field("FootPrint", &FootPrint_Instan::FootPrint)
      .field("heightAdjustment", &FootPrint_Instan::heightAdjustment)
      .field("ToNearestEnemy", &FootPrint_Instan::ToNearestEnemy)
      .field("Again", &FootPrint_Instan::Again);
}

bool FootPrint_Instan::aimAtEnemy() {
  GameObject* walker = NavObj.get();
  NavMeshMove* move = agent.get();
  auto* quest = GM ? GM->gameObject().getComponent<QuestGame>() : nullptr;
  Transform* player = GM ? GM->Player.get() : nullptr;
  // Everything is checked before anything is moved, so a false result leaves the walker and its
  // Destination as they were.
  if (!walker || !move || !quest || !player) return false;
  Transform* enemy = quest->nearestEnemy(player->position());
  if (!enemy) return false;
  walker->transform().setPosition(player->position());
  move->Destination = enemy->ref();
  return true;
}

bool FootPrint_Instan::walkOver() const {
  NavMeshMove* move = agent.get();
  // A missing mover counts as arrived, so that Prints can finish.
  if (!move || move->distance <= move->StoppingDistance) return true;
  if (!ToNearestEnemy) return false;
  // The enemy died, or walked off from where the walk was planned to.
  const NavMeshAgent* nav = MeshAgent.get();
  return !move->Destination.get() || (nav && nav->arrived());
}

void FootPrint_Instan::start() {
  GM = world().findObjectOfType<GameManager>();
  if (GameObject* walker = NavObj.get()) {
    if (auto* move = walker->getComponent<NavMeshMove>()) agent = move->ref<NavMeshMove>();
    if (auto* nav = walker->getComponent<NavMeshAgent>()) MeshAgent = nav->ref<NavMeshAgent>();
  }
  StartCoroutine(Begin());
}

Routine FootPrint_Instan::Begin() {
  GameObject* walker = NavObj.get();
  if (ToNearestEnemy) {
    // Enemies that join when play begins may not be about yet.
    while (!aimAtEnemy()) {
      if (Again <= 0.0f) {
        // Fetched again, since the loop may have waited since walker was read.
        if (GameObject* w = NavObj.get()) world().destroy(*w);
        co_return;
      }
      co_await WaitSeconds{Again};
    }
  } else if (walker && GM) {
    if (Transform* player = GM->Player.get()) walker->transform().setPosition(player->position());
  }
  if (NavMeshMove* move = agent.get()) move->setEnabled(true);
  if (NavMeshAgent* nav = MeshAgent.get()) nav->setEnabled(true);
  // Gives the components just switched on time to plan and measure before Prints judges the
  // distance.
  co_await WaitSeconds{0.1f};
  StartCoroutine(Prints());
}

Routine FootPrint_Instan::Prints() {
  for (;;) {
    GameObject* walker = NavObj.get();
    if (!walker) co_return;
    if (FootPrint) {
      const Vec3 at = walker->transform().position() + kUp * heightAdjustment;
      if (GameObject* print = world().instantiate(*FootPrint.blueprint, at, walker->transform().rotation(),
                                                  &transform())) {
        print->setActive(true);
        clone = print->ref();
      }
    }
    co_await WaitSeconds{0.1f};
    if (!walkOver()) continue;
    if (!ToNearestEnemy || Again <= 0.0f) {
      if (GameObject* w = NavObj.get()) world().destroy(*w);
      co_return;
    }
    // Drops the old path, so the walker doesn't follow it during the wait.
    if (NavMeshAgent* nav = MeshAgent.get()) nav->ResetPath();
    do {
      co_await WaitSeconds{Again};
    } while (!aimAtEnemy());
    // A new Destination alone doesn't redirect the agent; update only measures, so Go must plan
    // again.
    if (NavMeshMove* move = agent.get()) move->Go();
  }
}

}  // namespace bt
