/*
 * Plays clips on game objects and turns the resulting poses into the node matrices used for
 * drawing. A Model loads its asset on first use and asks its pose source for node transforms,
 * falling back to the rest pose. Animation drives named clips and AnimatorComponent a set of
 * states and transitions; each feeds a Model as its pose source, though an AnimatorComponent with
 * no usable model moves its own object instead. While enabled, both are enrolled in
 * AnimationSystem, whose PostUpdate step advances them, so the service must exist before they are
 * enabled.
 */
#include "platform/world/Animation.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/world/AnimatorComponent.h"
#include "platform/world/WorldServices.h"

namespace bt {

// ---------------------------------------------------------------- models

ModelLibrary::ModelLibrary(std::filesystem::path assetDir, ModelLoadSettings settings)
    : assetDir_(std::move(assetDir)), cache_(settings) {}

// A name with a slash is a path under the asset dir, taken as it stands; a bare name goes under
// models/ and gets .glb if it has no extension. So "tree" gives models/tree.glb, while "tree.v2"
// counts ".v2" as its extension and gets nothing added. Whether the file exists is not checked
// here.
std::filesystem::path ModelLibrary::resolve(const std::string& name) const {
  if (name.find('/') != std::string::npos) return assetDir_ / name;
  std::filesystem::path p = assetDir_ / "models" / name;
  if (!p.has_extension()) p += ".glb";
  return p;
}

std::shared_ptr<const ModelAsset> ModelLibrary::get(const std::string& name) {
  ModelLoadResult r = cache_.load(resolve(name).string());
  return r.model();
}

void Model::reflect(Reflector<Model>& r) { r.field("model", &Model::model); }

std::shared_ptr<const ModelAsset> Model::asset() {
  // Set before the load, so a missing model is looked up and logged once instead of on every
  // frame. Only setModel() allows another try; writing the model field after this point changes
  // nothing.
  if (!tried_) {
    tried_ = true;
    if (auto* library = world().service<ModelLibrary>(); library && !model.empty()) asset_ = library->get(model);
    if (!asset_ && !model.empty()) log::warning("object '" + gameObject().name() + "': model '" + model + "' is not available");
    if (asset_) {
      rest_ = asset_->restPose();
      computeWorldMatrices(*asset_, rest_, modelSpace_);
    }
  }
  return asset_;
}

// Loads nothing itself: the next asset() call does. The pose source stays attached, and an
// Animation notices the changed asset in bind() and makes a new player.
void Model::setModel(std::string name) {
  model = std::move(name);
  tried_ = false;
  asset_.reset();
  rest_.clear();
}

// The span points into the source's pose or rest_, so it must not be kept across an animation step
// or setModel().
std::span<const NodeTransform> Model::pose() {
  if (!asset()) return {};
  if (source_) {
    const auto* p = source_->currentPose();
    // After setModel() the source may still hold the old asset's pose. With 30 transforms for a
    // 42-node asset the sizes differ, and the rest pose is used until the source catches up.
    if (p && p->size() == asset_->nodes.size()) return *p;
  }
  return rest_;
}

// Returns a buffer that the next call overwrites. It is cleared before the asset check, so a model
// without an asset yields an empty list and not the previous matrices.
const std::vector<Mat4>& Model::nodeMatrices() {
  world_.clear();
  if (!asset()) return world_;
  const auto local = pose();
  computeWorldMatrices(*asset_, local, modelSpace_);
  const Mat4& object = transform().localToWorldMatrix();
  world_.reserve(modelSpace_.size());
  for (const Mat4& m : modelSpace_) world_.push_back(object * m);
  return world_;
}

// ---------------------------------------------------------------- animation

AnimationState::AnimationState(Animation& animation, std::string name)
    : animation_(&animation), name_(std::move(name)) {}

// Asks the Animation each time instead of keeping the pointer, because bind() may replace the
// player.
AnimationPlayer* AnimationState::player() const { return animation_->player(); }
const AnimationStateInfo* AnimationState::info() const {
  const AnimationPlayer* p = animation_->player();
  // Null without a player or a matching state; length() and weight() then read 0 and enabled()
  // false.
  return p ? p->state(name_) : nullptr;
}
float AnimationState::length() const {
  const auto* s = info();
  return s ? s->length : 0.0f;
}
float AnimationState::weight() const {
  const auto* s = info();
  return s ? s->weight : 0.0f;
}
bool AnimationState::enabled() const {
  const auto* s = info();
  return s && s->enabled;
}

void Animation::reflect(Reflector<Animation>& r) {
  r.field("clip", &Animation::clip)
      .field("playAutomatically", &Animation::playAutomatically)
      .field("defaultFade", &Animation::defaultFade);
}

// Runs on each player() call, const ones included, so the player appears as soon as a model is
// available and follows a change of asset. Once bound, it costs little more than an asset
// comparison.
bool Animation::bind() const {
  if (!model_) {
    model_ = gameObject().getComponent<Model>();
    if (!model_) model_ = gameObject().getComponentInChildren<Model>(true);
  }
  if (!model_) {
    // Only the warning is limited to once; the search repeats on each call, so a Model added later
    // is still found.
    if (!bindFailed_) log::warning("object '" + gameObject().name() + "': Animation without a Model");
    bindFailed_ = true;
    return false;
  }
  auto asset = model_->asset();
  if (!asset) return false;
  // A new asset needs a new player, and whatever the old one was playing is lost. clip,
  // defaultFade and playAutomatically are read only here, so later edits to them do not reach an
  // existing player, though CrossFade(name) still reads defaultFade itself.
  if (asset != boundAsset_ || !player_) {
    AnimationPlayerSettings s;
    s.defaultFadeSeconds = defaultFade;
    if (playAutomatically && !clip.empty()) s.playAutomatically = clip;
    player_ = std::make_unique<AnimationPlayer>(asset, s);
    boundAsset_ = asset;
    model_->setPoseSource(this);
  }
  return true;
}

AnimationPlayer* Animation::player() { return bind() ? player_.get() : nullptr; }
const AnimationPlayer* Animation::player() const { return bind() ? player_.get() : nullptr; }

// Does not bind, so drawing never creates a player; until there is one, the Model shows its rest
// pose.
const std::vector<NodeTransform>* Animation::currentPose() const { return player_ ? &player_->pose() : nullptr; }

bool Animation::Play(std::string_view name) {
  auto* p = player();
  if (!p) return false;
  p->play(name);
  // Tells whether the clip exists, not whether it is playing.
  return p->hasClip(name);
}

bool Animation::Play() { return clip.empty() ? false : Play(clip); }

void Animation::CrossFade(std::string_view name) { CrossFade(name, defaultFade); }
void Animation::CrossFade(std::string_view name, float fadeSeconds) {
  if (auto* p = player()) p->crossFade(name, fadeSeconds);
}
void Animation::Stop() {
  if (auto* p = player()) p->stop();
}
void Animation::Stop(std::string_view name) {
  if (auto* p = player()) p->stop(name);
}
bool Animation::IsPlaying(std::string_view name) const {
  const auto* p = player();
  return p && p->isPlaying(name);
}
bool Animation::isPlaying() const {
  const auto* p = player();
  return p && p->isPlaying();
}
bool Animation::HasClip(std::string_view name) const {
  const auto* p = player();
  return p && p->hasClip(name);
}

void Animation::advance(double dt) {
  if (auto* p = player()) p->update(dt);
}

void Animation::awake() { bind(); }

void Animation::onEnable() {
  if (auto* s = world().service<AnimationSystem>()) s->enroll(*this);
}
void Animation::onDisable() {
  if (auto* s = world().service<AnimationSystem>()) s->withdraw(*this);
}
void Animation::onDestroy() {
  if (auto* s = world().service<AnimationSystem>()) s->withdraw(*this);
  // The Model holds a plain pointer to this component and would call through it on the next draw.
  if (model_) model_->setPoseSource(nullptr);
}

// ---------------------------------------------------------------- animator

void AnimatorStateData::reflect(Reflector<AnimatorStateData>& r) {
  r.field("name", &AnimatorStateData::name)
      .field("clip", &AnimatorStateData::clip)
      .field("loop", &AnimatorStateData::loop)
      .field("speed", &AnimatorStateData::speed);
}
void AnimatorTransitionData::reflect(Reflector<AnimatorTransitionData>& r) {
  r.field("from", &AnimatorTransitionData::from)
      .field("to", &AnimatorTransitionData::to)
      .field("parameter", &AnimatorTransitionData::parameter)
      .field("value", &AnimatorTransitionData::value)
      .field("fade", &AnimatorTransitionData::fade);
}
void AnimatorParameterData::reflect(Reflector<AnimatorParameterData>& r) {
  r.field("name", &AnimatorParameterData::name).field("value", &AnimatorParameterData::value);
}
void TransformClipData::reflect(Reflector<TransformClipData>& r) {
  r.field("name", &TransformClipData::name)
      .field("times", &TransformClipData::times)
      .field("positions", &TransformClipData::positions)
      .field("rotations", &TransformClipData::rotations)
      .field("scales", &TransformClipData::scales);
}

void AnimatorComponent::reflect(Reflector<AnimatorComponent>& r) {
  r.field("states", &AnimatorComponent::states)
      .field("transitions", &AnimatorComponent::transitions)
      .field("parameters", &AnimatorComponent::parameters)
      .field("defaultState", &AnimatorComponent::defaultState)
      .field("clips", &AnimatorComponent::clips)
      .field("unscaledTime", &AnimatorComponent::unscaledTime);
}

namespace {
// A one-node model whose clips move the node; node 0 stands for the object itself.
std::shared_ptr<const ModelAsset> transformModel(const std::vector<TransformClipData>& clips, const Transform& t,
                                                 const RectTransform* rect, const std::string& objectName) {
  auto m = std::make_shared<ModelAsset>();
  ModelNode node;
  node.name = objectName;
  // A UI object is placed by its anchored position, so that is the rest value here and the
  // property advance() writes back.
  node.rest.translation = rect ? Vec3(rect->anchoredPosition, 0.0f) : t.localPosition();
  node.rest.rotation = t.localRotation();
  node.rest.scale = t.localScale();
  m->nodes.push_back(node);
  if (auto err = m->finishHierarchy(); !err.empty()) log::error(err);
  for (const TransformClipData& c : clips) {
    AnimationClip clip;
    clip.name = c.name;
    auto channel = [&](AnimPath path, const std::vector<Vec3>& values) {
      // An empty part gets no channel, which keeps build() from marking that property as animated.
      if (values.empty()) return;
      // All parts share the clip's times, one value per time. With 4 times and 3 positions the
      // positions are dropped, but 4 rotations in the same clip are kept.
      if (values.size() != c.times.size()) {
        log::error("object '" + objectName + "': clip '" + c.name + "' has " + std::to_string(values.size()) +
                   " keys for " + std::to_string(c.times.size()) + " times; part dropped");
        return;
      }
      AnimationChannel ch;
      ch.node = 0;
      ch.path = path;
      ch.times = c.times;
      for (const Vec3& v : values) {
        if (path == AnimPath::Rotation) {
          // Keys are written in Euler degrees but stored as quaternions in x, y, z, w order: (0,
          // 90, 0) becomes about (0, 0.707, 0, 0.707).
          ch.values.push_back(xyzwFromQuat(quatFromEulerDegrees(v)));
        } else {
          ch.values.emplace_back(v, 0.0f);
        }
      }
      clip.channels.push_back(std::move(ch));
    };
    channel(AnimPath::Translation, c.positions);
    channel(AnimPath::Rotation, c.rotations);
    channel(AnimPath::Scale, c.scales);
    clip.updateDuration();
    // Checked against the single node. A bad clip is left out and the others still load.
    if (auto err = validateClip(clip, 1); !err.empty()) {
      log::error("object '" + objectName + "': clip '" + c.name + "': " + err);
      continue;
    }
    m->clips.push_back(std::move(clip));
  }
  return m;
}
}  // namespace

void AnimatorComponent::build() {
  std::shared_ptr<const ModelAsset> asset;
  model_ = gameObject().getComponent<Model>();
  if (model_) asset = model_->asset();
  // Reached with no Model component as well as with a Model whose asset failed to load.
  if (!asset) {
    rect_ = gameObject().getComponent<RectTransform>();
    ownModel_ = transformModel(clips, transform(), rect_, gameObject().name());
    for (const AnimationClip& c : ownModel_->clips) {
      // Gathered over all clips, so a property that no clip touches is never written and stays
      // free for other code to set.
      for (const AnimationChannel& ch : c.channels) animates_[int(ch.path)] = true;
    }
    asset = ownModel_;
    ownTransform_ = true;
    // Leaves the unusable Model alone: neither the end of build() nor onDestroy() touches its pose
    // source.
    model_ = nullptr;
  }
  AnimatorControllerDef def;
  for (const auto& s : states) def.states.push_back({s.name, s.clip, s.loop, s.speed});
  for (const auto& t : transitions) def.transitions.push_back({t.from, t.to, t.parameter, t.value, t.fade});
  // Of two parameters with the same name, the later one wins.
  for (const auto& p : parameters) def.parameters[p.name] = p.value;
  def.defaultState = defaultState;
  animator_ = std::make_unique<Animator>(asset, std::move(def));
  if (model_) model_->setPoseSource(this);
}

void AnimatorComponent::SetBool(std::string_view name, bool value) {
  // Before awake() has built the animator the value is dropped, not queued.
  if (animator_) animator_->setBool(name, value);
}
bool AnimatorComponent::GetBool(std::string_view name) const { return animator_ && animator_->getBool(name); }
void AnimatorComponent::Play(std::string_view state) {
  if (animator_) animator_->play(state);
}
std::string AnimatorComponent::currentState() const { return animator_ ? animator_->currentState() : std::string(); }

const std::vector<NodeTransform>* AnimatorComponent::currentPose() const {
  return animator_ ? &animator_->pose() : nullptr;
}

void AnimatorComponent::advance(double scaledDt, double unscaledDt) {
  if (!animator_) return;
  // With unscaledTime set, the animator keeps moving while scaled time stands still, for example
  // at 0 s scaled and 0.016 s unscaled.
  animator_->update(unscaledTime ? unscaledDt : scaledDt);
  // Only the object's own transform is pushed from here; a Model pulls its pose through
  // currentPose() when its matrices are asked for.
  if (ownTransform_ && !animator_->pose().empty()) {
    const NodeTransform& n = animator_->pose()[0];
    if (animates_[int(AnimPath::Translation)]) {
      if (rect_) {
        rect_->anchoredPosition = Vec2(n.translation);
      } else {
        transform().setLocalPosition(n.translation);
      }
    }
    if (animates_[int(AnimPath::Rotation)]) transform().setLocalRotation(n.rotation);
    if (animates_[int(AnimPath::Scale)]) transform().setLocalScale(n.scale);
  }
}

void AnimatorComponent::awake() { build(); }
void AnimatorComponent::onEnable() {
  if (auto* s = world().service<AnimationSystem>()) s->enroll(*this);
}
void AnimatorComponent::onDisable() {
  if (auto* s = world().service<AnimationSystem>()) s->withdraw(*this);
}
void AnimatorComponent::onDestroy() {
  if (auto* s = world().service<AnimationSystem>()) s->withdraw(*this);
  if (model_) model_->setPoseSource(nullptr);
}

// ---------------------------------------------------------------- system

AnimationSystem::AnimationSystem(World& world) : world_(&world) {
  world.setService<AnimationSystem>(this);
  // The callback captures this, so the system must stay at the same address while it is
  // registered.
  system_ = world.addSystem(World::Phase::PostUpdate, [this] {
    step(world_->time().deltaTime, world_->time().unscaledDeltaTime);
  });
}

AnimationSystem::~AnimationSystem() = default;

namespace {
template <class T>
void add(std::vector<T*>& list, T& item) {
  // A component listed twice would advance twice per step and play at double speed.
  if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}
template <class T>
void drop(std::vector<T*>& list, T& item) {
  auto it = std::find(list.begin(), list.end(), &item);
  // Blanked, not erased: step() may be walking this list when a component is disabled, and erasing
  // would shift the next one into a slot already passed. Withdrawing twice, as on disable and then
  // destroy, does nothing more.
  if (it != list.end()) *it = nullptr;
}
}  // namespace

void AnimationSystem::enroll(Animation& a) { add(animations_, a); }
void AnimationSystem::withdraw(Animation& a) { drop(animations_, a); }
void AnimationSystem::enroll(AnimatorComponent& a) { add(animators_, a); }
void AnimationSystem::withdraw(AnimatorComponent& a) { drop(animators_, a); }

void AnimationSystem::step(double scaledDt, double unscaledDt) {
  // Blanked slots are removed here, before either loop starts walking the lists.
  animations_.erase(std::remove(animations_.begin(), animations_.end(), nullptr), animations_.end());
  animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
  // Indexed, with the size read again each round, because an advance that enrolls a component can
  // reallocate the list and break iterators. A component added this way is advanced in the same
  // step.
  for (std::size_t i = 0; i < animations_.size(); ++i) {
    if (Animation* a = animations_[i]) a->advance(scaledDt);
  }
  for (std::size_t i = 0; i < animators_.size(); ++i) {
    if (AnimatorComponent* a = animators_[i]) a->advance(scaledDt, unscaledDt);
  }
}

}  // namespace bt
