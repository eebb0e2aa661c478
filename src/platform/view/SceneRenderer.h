#pragma once
// Turns the world into a RenderFrame each frame: the environment, whatever the
// 3D contributors add (models, particles, ads overlays), then the UI canvases.
//
// Contributors are callbacks registered by the subsystems that own drawable
// components, so this file knows nothing of their types. Resources (sprites,
// textures) are created once and cached by asset path.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"

namespace bt {

// Moves world labels (depth from the camera, label) apart on screen: the
// nearest stays, each farther one that lies on a placed one goes up above it.
// Sorts them nearest first.
void placeApart(std::vector<std::pair<float, UiText>>& labels);

class UiSystem;

// Sun, ambient light, fog and sky of a scene (one per scene; defaults otherwise).
class Environment : public Component {
 public:
  Vec3 sunDirection{-0.35f, -1.0f, -0.45f};
  Color sunColor{1.0f, 0.95f, 0.85f, 1.0f};
  float sunIntensity = 1.05f;
  Color ambient{0.42f, 0.46f, 0.5f, 1.0f};
  Color fogColor{0.72f, 0.82f, 0.78f, 1.0f};
  float fogStart = 35.0f;
  float fogEnd = 160.0f;
  Color skyTop{0.32f, 0.58f, 0.88f, 1.0f};
  Color skyHorizon{0.8f, 0.88f, 0.86f, 1.0f};
  Color clearColor{0.08f, 0.1f, 0.1f, 1.0f};
  // Set by the game's clock each frame (not authored): the sky's discs and stars, and the weather.
  Vec3 toSun{0.0f, -1.0f, 0.0f};
  Vec3 toMoon{0.0f, -1.0f, 0.0f};
  Vec3 sunDiscColor{1.0f, 0.95f, 0.8f};
  float stars = 0.0f;
  float rain = 0.0f;
  float wetness = 0.0f;
  float night = 0.0f;  // 0 by day .. 1 at night
  std::optional<Mat4> rainRoof;  // world to the -1..1 cube of a roof the rain doesn't fall under
  static void reflect(Reflector<Environment>& r);
};

class SceneRenderer {
 public:
  SceneRenderer(World& world, IRenderer& renderer, std::filesystem::path assetDir);

  using Contributor = std::function<void(RenderFrame&, SceneRenderer&)>;
  // 3D content, called in the order added. Returns an id for removal.
  int addContributor(Contributor fn);
  // Overlays drawn after the game's UI (test ads, dialogs of the local services).
  int addOverlay(Contributor fn);
  void remove(int id);
  // The camera that renders this frame; none: the frame shows only the UI.
  void setCameraProvider(std::function<std::optional<CameraView>()> fn) { camera_ = std::move(fn); }

  void render();
  // Prepares the renderer's draw states and bakes every text size the scenes
  // use at the current screen size, so the frames after it pay for no first
  // use. Loading screens call it while they wait; the first render() does too.
  void warmUp();
  // Builds the frame without drawing it (tests inspect it).
  const RenderFrame& buildFrame();

  IRenderer& renderer() { return renderer_; }
  World& world() { return world_; }
  // Texture from a PNG under the asset dir (cached; invalid when missing, logged once).
  TextureHandle texture(const std::string& assetPath);
  // A UI sprite by name: assets/ui/<name>.png, with its 9-slice border if one is known.
  TextureHandle sprite(const std::string& name, glm::vec4* border = nullptr);

 private:
  void addUi(RenderFrame& frame);
  void addWorldCanvases(RenderFrame& frame, UiSystem& ui);
  void loadSpriteBorders();

  World& world_;
  IRenderer& renderer_;
  std::filesystem::path assetDir_;
  std::map<int, Contributor> contributors_;
  std::map<int, Contributor> overlays_;
  int nextId_ = 1;
  std::function<std::optional<CameraView>()> camera_;
  std::map<std::string, TextureHandle, std::less<>> textures_;
  std::map<std::string, glm::vec4, std::less<>> borders_;
  bool bordersLoaded_ = false;
  bool warmedUp_ = false;
  std::vector<float> sceneTextSizes_;  // font sizes named in the scene and prefab files
  bool scannedTextSizes_ = false;
  RenderFrame frame_;
};

}  // namespace bt
