// Cost of one animation update per model instance, and of loading a typical model.

#include <benchmark/benchmark.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/ModelAsset.h"
#include "platform/log/Log.h"

namespace {

using namespace bt;

// A chain of `nodes` parts; every clip moves and turns each of them over 30 keys.
std::shared_ptr<const ModelAsset> makeModel(int nodes) {
  // Parts, clips and keys are fixed by formula, so each run with the same `nodes` animates the
  // same model.
  auto m = std::make_shared<ModelAsset>();
  m->nodes.resize(nodes);
  // Node 0 keeps its default parent and each later one hangs from the one before, so the hierarchy
  // is as deep as it has parts and a parent comes before its child in the array.
  for (int i = 1; i < nodes; ++i) m->nodes[i].parent = i - 1;
  (void)m->finishHierarchy();
  for (const char* name : {"idle", "walk", "attack"}) {
    AnimationClip c;
    c.name = name;
    for (int n = 0; n < nodes; ++n) {
      AnimationChannel t, r;
      t.node = r.node = n;
      t.path = AnimPath::Translation;
      r.path = AnimPath::Rotation;
      for (int k = 0; k < 30; ++k) {
        // Keys sit at 0, 1/30 and so on up to 29/30, so the last one is at about 0.967 s, not at 1
        // s.
        const float time = k / 30.0f;
        t.times.push_back(time);
        r.times.push_back(time);
        // The value slot has four floats whatever the path, so a translation leaves the fourth at
        // 0. Adding n shifts the phase, so no two parts hold the same keys.
        t.values.emplace_back(std::sin(time + n), 0.1f * k, 0.0f, 0.0f);
        r.values.push_back(xyzwFromQuat(glm::angleAxis(time + n, glm::vec3(0, 1, 0))));
      }
      c.channels.push_back(std::move(t));
      c.channels.push_back(std::move(r));
    }
    // Has to come after the loop over the parts has filled in the channels and before the clip is
    // moved into the model on the next line.
    c.updateDuration();
    m->clips.push_back(std::move(c));
  }
  return m;
}

void BM_PlayerUpdateCrossFadeAndLayer(benchmark::State& state) {
  AnimationPlayer player(makeModel(static_cast<int>(state.range(0))));
  player.setLayer("attack", 1);
  player.play("idle");
  // At 1/60 s per update, even a million updates cover about 16,700 s, some 0.002% of this fade,
  // so the blend never ends and each iteration does the same kind of work.
  player.crossFade("walk", 1e9f);  // stays mid-fade for the whole run
  player.crossFade("attack", 1e9f);
  player.update(1.0);
  for (auto _ : state) {
    player.update(1.0 / 60.0);
    benchmark::DoNotOptimize(player.pose().data());
  }
  // An item is one update of a whole model, not of a part, so the rates for 8, 32 and 128 parts
  // show how the cost grows with the part count.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayerUpdateCrossFadeAndLayer)->Arg(8)->Arg(32)->Arg(128);

// The baseline for the benchmark above: one clip with no layer and no fade, on the same model at 8
// and 32 parts.
void BM_PlayerUpdateSingleClip(benchmark::State& state) {
  AnimationPlayer player(makeModel(static_cast<int>(state.range(0))));
  player.play("walk");
  for (auto _ : state) {
    player.update(1.0 / 60.0);
    benchmark::DoNotOptimize(player.pose().data());
  }
}
BENCHMARK(BM_PlayerUpdateSingleClip)->Arg(8)->Arg(32);

// A .glb of 20 parts with 100 triangles each, two clips.
std::string writeModelFile() {
  tinygltf::Model g;
  g.asset.version = "2.0";
  g.buffers.emplace_back();
  // This reference stays valid only while g.buffers gets no second element, as growing that vector
  // could move the buffer it points into.
  auto& buf = g.buffers[0].data;
  const auto view = [&](const void* data, std::size_t size) {
    tinygltf::BufferView v;
    v.buffer = 0;
    // Read before the insert below, so it is the start of the new bytes. Everything stored is
    // 4-byte floats, so each offset stays a multiple of 4.
    v.byteOffset = buf.size();
    v.byteLength = size;
    const auto* p = static_cast<const unsigned char*>(data);
    buf.insert(buf.end(), p, p + size);
    g.bufferViews.push_back(v);
    return static_cast<int>(g.bufferViews.size()) - 1;
  };
  const auto accessor = [&](const std::vector<float>& v, int type, int comps) {
    tinygltf::Accessor a;
    a.bufferView = view(v.data(), v.size() * 4);
    a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    a.type = type;
    // Counts elements, not floats: 900 position floats at 3 each and 1200 colour floats at 4 each
    // both give 300 vertices.
    a.count = v.size() / comps;
    g.accessors.push_back(a);
    return static_cast<int>(g.accessors.size()) - 1;
  };
  std::vector<float> pos, col;
  for (int t = 0; t < 100; ++t) {
    for (int k = 0; k < 3; ++k) {
      // Triangle t has corners (t,0,0), (t,1,0) and (t,0,1), so the triangles stand one behind the
      // other along x.
      pos.insert(pos.end(), {float(t), float(k == 1), float(k == 2)});
      col.insert(col.end(), {0.5f, 0.4f, 0.3f, 1.0f});
    }
  }
  tinygltf::Primitive prim;
  prim.attributes["POSITION"] = accessor(pos, TINYGLTF_TYPE_VEC3, 3);
  prim.attributes["COLOR_0"] = accessor(col, TINYGLTF_TYPE_VEC4, 4);
  prim.mode = TINYGLTF_MODE_TRIANGLES;
  tinygltf::Mesh mesh;
  mesh.primitives.push_back(prim);
  g.meshes.push_back(mesh);
  g.scenes.emplace_back();
  for (int n = 0; n < 20; ++n) {
    tinygltf::Node node;
    node.mesh = 0;
    node.name = "part" + std::to_string(n);
    g.nodes.push_back(node);
    g.scenes[0].nodes.push_back(n);
  }
  for (const char* name : {"idle", "walk"}) {
    tinygltf::Animation anim;
    anim.name = name;
    std::vector<float> times, values;
    for (int k = 0; k < 30; ++k) {
      times.push_back(k / 30.0f);
      values.insert(values.end(), {0.0f, k * 0.01f, 0.0f});
    }
    // Both accessors are written once per clip and shared by its 20 samplers, so the file has 20
    // channels to read but one set of keys.
    const int in = accessor(times, TINYGLTF_TYPE_SCALAR, 1);
    const int out = accessor(values, TINYGLTF_TYPE_VEC3, 3);
    for (int n = 0; n < 20; ++n) {
      tinygltf::AnimationSampler s;
      s.input = in;
      s.output = out;
      anim.samplers.push_back(s);
      tinygltf::AnimationChannel c;
      c.sampler = n;
      c.target_node = n;
      c.target_path = "translation";
      anim.channels.push_back(c);
    }
    g.animations.push_back(anim);
  }
  const std::string path =
      (std::filesystem::temp_directory_path() / ("bt_anim_bench_" + std::to_string(::getpid()) + ".glb")).string();
  tinygltf::TinyGLTF writer;
  // The flags embed images and buffers, turn pretty printing off and choose the binary form, so
  // the .glb needs no second file beside it.
  writer.WriteGltfSceneToFile(&g, path, true, true, false, true);
  return path;
}

void BM_LoadModelGlb(benchmark::State& state) {
  const std::string path = writeModelFile();
  for (auto _ : state) {
    ModelLoadResult r = loadModel(path);
    if (!r.ok()) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r.model().get());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadModelGlb)->Unit(benchmark::kMicrosecond);

}  // namespace
