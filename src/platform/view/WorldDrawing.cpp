#include "platform/view/WorldDrawing.h"

#include <cmath>
#include <map>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/scene/MeshRenderer.h"
#include "platform/scene/ParticleSystem.h"
#include "platform/terrain/Terrain.h"
#include "platform/view/SceneRenderer.h"
#include "platform/world/Animation.h"
#include "platform/world/Model.h"

namespace bt {
namespace {

struct TerrainMeshes {
  struct Entry {
    Ref<Terrain> owner;
    MeshHandle mesh;
  };
  std::map<const Terrain*, Entry> entries;

  void draw(RenderFrame& frame, SceneRenderer& view) {
    IRenderer& r = view.renderer();
    for (auto it = entries.begin(); it != entries.end();) {
      if (!it->second.owner) {
        r.destroyMesh(it->second.mesh);
        it = entries.erase(it);
      } else {
        ++it;
      }
    }
    for (Terrain* t : view.world().findObjectsOfType<Terrain>()) {
      auto it = entries.find(t);
      if (it == entries.end()) it = entries.emplace(t, Entry{t->ref<Terrain>(), r.createMesh(t->mesh())}).first;
      const Vec3 o = t->transform().position();
      frame.opaque.push_back(MeshDraw{it->second.mesh, glm::translate(Mat4(1.0f), o), {}, Vec4(1.0f), false});
    }
  }
};

// GPU copies of model meshes and images, shared by every instance of an asset.
// A soft dark disc under a moving creature, so it reads as standing on the ground.
MeshData blobMesh() {
  MeshData m;
  m.name = "blob shadow";
  constexpr int kSides = 20;
  m.vertices.push_back(Vertex{Vec3(0.0f), Vec3(0, 1, 0), Vec4(0, 0, 0, 0.42f), Vec2(0.5f)});
  for (int i = 0; i < kSides; ++i) {
    const float a = float(i) / float(kSides) * 6.2831853f;
    m.vertices.push_back(Vertex{Vec3(std::cos(a), 0.0f, std::sin(a)), Vec3(0, 1, 0), Vec4(0, 0, 0, 0.0f), Vec2(0.5f)});
  }
  for (int i = 0; i < kSides; ++i) {
    // Counter-clockwise seen from above.
    m.indices.insert(m.indices.end(), {0u, std::uint32_t(1 + (i + 1) % kSides), std::uint32_t(1 + i)});
  }
  return m;
}

struct ModelMeshes {
  MeshHandle blob{};
  struct AssetEntry {
    std::weak_ptr<const ModelAsset> asset;
    std::vector<MeshHandle> meshes;
    std::vector<TextureHandle> images;
  };
  std::map<const ModelAsset*, AssetEntry> assets;
  int sweepCountdown = 0;

  AssetEntry& entryFor(const std::shared_ptr<const ModelAsset>& asset, IRenderer& r) {
    auto it = assets.find(asset.get());
    if (it != assets.end() && it->second.asset.expired()) {
      release(it->second, r);
      assets.erase(it);
      it = assets.end();
    }
    if (it == assets.end()) {
      AssetEntry e;
      e.asset = asset;
      for (const ModelMesh& m : asset->meshes) e.meshes.push_back(r.createMesh(m.data));
      for (const ImageData& img : asset->images) {
        e.images.push_back(img.rgba.empty() ? TextureHandle{} : r.createTexture(img));
      }
      it = assets.emplace(asset.get(), std::move(e)).first;
    }
    return it->second;
  }

  static void release(AssetEntry& e, IRenderer& r) {
    for (MeshHandle h : e.meshes) r.destroyMesh(h);
    for (TextureHandle h : e.images) {
      if (h.valid()) r.destroyTexture(h);
    }
  }

  void draw(RenderFrame& frame, SceneRenderer& view) {
    IRenderer& r = view.renderer();
    if (--sweepCountdown <= 0) {
      // Assets no scene uses any more give their GPU memory back now and then.
      sweepCountdown = 120;
      for (auto it = assets.begin(); it != assets.end();) {
        if (it->second.asset.expired()) {
          release(it->second, r);
          it = assets.erase(it);
        } else {
          ++it;
        }
      }
    }
    // Cheap culling: llvmpipe pays for every triangle, and half the jungle is
    // behind the camera or lost in the fog at any time.
    const bool cull = frame.camera.has_value();
    Vec3 eye{0.0f}, ahead{0.0f, 0.0f, -1.0f};
    float farthest = 1e9f;
    if (cull) {
      eye = frame.camera->position;
      const Mat4& v = frame.camera->view;
      ahead = -Vec3(v[0][2], v[1][2], v[2][2]);
      farthest = frame.fog.mode == FogMode::Linear ? frame.fog.end : frame.camera->farPlane;
    }
    constexpr float kModelRadius = 6.0f;  // the largest model (a scaled tree) fits in this
    for (Model* model : view.world().findObjectsOfType<Model>()) {
      if (cull) {
        const Vec3 d = model->transform().position() - eye;
        if (glm::dot(d, ahead) < -kModelRadius) continue;
        if (glm::dot(d, d) > (farthest + kModelRadius) * (farthest + kModelRadius)) continue;
      }
      std::shared_ptr<const ModelAsset> asset = model->asset();
      if (!asset) continue;
      AssetEntry& e = entryFor(asset, r);
      if (model->gameObject().getComponent<Animation>()) {
        if (!blob.valid()) blob = r.createMesh(blobMesh());
        const Vec3 p = model->transform().position();
        const Vec3 s = model->transform().lossyScale();
        const float radius = 0.3f * std::max(s.x, s.z);
        const Mat4 m = glm::scale(glm::translate(Mat4(1.0f), p + Vec3(0.0f, 0.03f, 0.0f)), Vec3(radius, 1.0f, radius));
        frame.transparent.push_back(TransparentDraw{blob, m, {}, Vec4(1.0f), 1.0f, false});
      }
      // A material on the object (the shop's skin) replaces the model's own texture.
      TextureHandle skin{};
      Vec4 tint{1.0f};
      bool twoSided = false;
      if (auto* mr = model->gameObject().getComponent<MeshRenderer>()) {
        twoSided = mr->twoSided;
        if (mr->material) {
          tint = mr->material.color().vec();
          if (!mr->material.mainTexture().empty()) skin = view.texture("textures/" + mr->material.mainTexture() + ".png");
        }
      }
      const std::vector<Mat4>& matrices = model->nodeMatrices();
      for (std::size_t n = 0; n < asset->nodes.size() && n < matrices.size(); ++n) {
        for (int meshIndex : asset->nodes[n].meshes) {
          if (meshIndex < 0 || std::size_t(meshIndex) >= asset->meshes.size()) continue;
          const ModelMesh& m = asset->meshes[std::size_t(meshIndex)];
          TextureHandle tex{};
          if (m.image >= 0 && std::size_t(m.image) < e.images.size()) tex = skin.valid() ? skin : e.images[std::size_t(m.image)];
          if (m.blend) {
            frame.transparent.push_back(
                TransparentDraw{e.meshes[std::size_t(meshIndex)], matrices[n], tex, tint, 1.0f, m.doubleSided || twoSided});
          } else {
            frame.opaque.push_back(
                MeshDraw{e.meshes[std::size_t(meshIndex)], matrices[n], tex, tint, m.doubleSided || twoSided});
          }
        }
      }
    }
  }
};

void drawParticles(RenderFrame& frame, SceneRenderer& view) {
  for (ParticleSystem* ps : view.world().findObjectsOfType<ParticleSystem>()) {
    if (!ps->isAlive()) continue;
    ParticleBatch batch;
    batch.blend = ps->additive ? ParticleBlend::Additive : ParticleBlend::Alpha;
    if (!ps->texture.empty()) batch.texture = view.texture("textures/" + ps->texture + ".png");
    ps->appendTo(batch.particles);
    if (!batch.particles.empty()) frame.particles.push_back(std::move(batch));
  }
}

}  // namespace

void addWorldDrawing(SceneRenderer& view) {
  auto terrains = std::make_shared<TerrainMeshes>();
  view.addContributor([terrains](RenderFrame& f, SceneRenderer& v) { terrains->draw(f, v); });
  auto models = std::make_shared<ModelMeshes>();
  view.addContributor([models](RenderFrame& f, SceneRenderer& v) { models->draw(f, v); });
  view.addContributor([](RenderFrame& f, SceneRenderer& v) { drawParticles(f, v); });
}

}  // namespace bt
