/*
 * Assembles a tinygltf model in memory and saves it as a text or binary glTF file. Vertex, index
 * and key data goes through addView into buffer 0, and addFloats and addIndices wrap the resulting
 * view in an accessor whose index a primitive or sampler can refer to. The add methods append to
 * the public `model`, so an index returned earlier stays valid, and a parent node has to be added
 * before its children. Callers can also edit `model` directly until write is called.
 */
#pragma once
// Writes small glTF files for the loader tests with tinygltf's own writer, so the
// fixtures are produced by a second, independent glTF implementation.

#include <tiny_gltf.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/TempDir.h"

namespace bt::test {

class GltfBuilder {
 public:
  // Buffer 0 and scene 0 have to exist from the start, because addView and addNode index them
  // without a check.
  GltfBuilder() {
    model.asset.version = "2.0";
    model.buffers.emplace_back();
    model.scenes.emplace_back();
    model.defaultScene = 0;
  }

  // Appends raw bytes as a buffer view; returns the view index.
  int addView(const void* data, std::size_t size) {
    // The zero padding starts the view on a 4-byte boundary, as float data needs. After three
    // 16-bit indices (6 bytes), two bytes are added and the next view begins at 8.
    auto& buf = model.buffers[0].data;
    while (buf.size() % 4) buf.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buf.size();
    view.byteLength = size;
    const auto* p = static_cast<const unsigned char*>(data);
    buf.insert(buf.end(), p, p + size);
    model.bufferViews.push_back(view);
    return static_cast<int>(model.bufferViews.size()) - 1;
  }

  // Float accessor with `components` floats per element (1 = SCALAR ... 4 = VEC4).
  int addFloats(const std::vector<float>& values, int components) {
    // The unused slot 0 lets `components` index the table directly. It must be 1 to 4, and the
    // size of `values` a multiple of it, since the count below is an integer division.
    static const int types[] = {0, TINYGLTF_TYPE_SCALAR, TINYGLTF_TYPE_VEC2, TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4};
    tinygltf::Accessor a;
    a.bufferView = addView(values.data(), values.size() * sizeof(float));
    a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    a.type = types[components];
    a.count = values.size() / components;
    // The bounds start inverted, so the first element replaces them. glTF requires min and max on
    // POSITION accessors.
    a.minValues.assign(components, 1e30);
    a.maxValues.assign(components, -1e30);
    for (std::size_t i = 0; i < values.size(); ++i) {
      a.minValues[i % components] = std::min(a.minValues[i % components], double(values[i]));
      a.maxValues[i % components] = std::max(a.maxValues[i % components], double(values[i]));
    }
    model.accessors.push_back(a);
    return static_cast<int>(model.accessors.size()) - 1;
  }

  int addIndices(const std::vector<std::uint16_t>& values) {
    tinygltf::Accessor a;
    a.bufferView = addView(values.data(), values.size() * 2);
    a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    a.type = TINYGLTF_TYPE_SCALAR;
    a.count = values.size();
    model.accessors.push_back(a);
    return static_cast<int>(model.accessors.size()) - 1;
  }

  int addNode(const std::string& name, int parent, std::vector<double> translation = {}) {
    tinygltf::Node n;
    n.name = name;
    n.translation = std::move(translation);
    model.nodes.push_back(n);
    const int index = static_cast<int>(model.nodes.size()) - 1;
    // A negative parent makes the node a scene root.
    if (parent >= 0) {
      model.nodes[parent].children.push_back(index);
    } else {
      model.scenes[0].nodes.push_back(index);
    }
    return index;
  }

  int addMaterial(std::vector<double> baseColor, int texture = -1) {
    tinygltf::Material m;
    m.pbrMetallicRoughness.baseColorFactor = std::move(baseColor);
    m.pbrMetallicRoughness.baseColorTexture.index = texture;
    model.materials.push_back(m);
    return static_cast<int>(model.materials.size()) - 1;
  }

  // A 2x2 RGBA texture; returns the texture index.
  int addTexture(const std::vector<unsigned char>& rgba) {
    tinygltf::Image img;
    img.width = 2;
    img.height = 2;
    img.component = 4;
    img.bits = 8;
    img.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    img.image = rgba;
    img.mimeType = "image/png";
    model.images.push_back(img);
    tinygltf::Texture t;
    t.source = static_cast<int>(model.images.size()) - 1;
    model.textures.push_back(t);
    return static_cast<int>(model.textures.size()) - 1;
  }

  // Adds an animation channel (and its sampler) to the animation named `clip`.
  void addChannel(const std::string& clip, int node, const std::string& path, const std::vector<float>& times,
                  const std::vector<float>& values, const std::string& interpolation = "LINEAR") {
    // The pointer stays good through the addFloats calls below, which grow the accessors and views
    // but not the animation list.
    tinygltf::Animation* anim = nullptr;
    for (auto& a : model.animations) {
      if (a.name == clip) anim = &a;
    }
    if (!anim) {
      model.animations.emplace_back();
      anim = &model.animations.back();
      anim->name = clip;
    }
    tinygltf::AnimationSampler s;
    s.input = addFloats(times, 1);
    // Rotations are xyzw quaternions; other paths are written as VEC3, which suits translation and
    // scale.
    s.output = addFloats(values, path == "rotation" ? 4 : 3);
    s.interpolation = interpolation;
    anim->samplers.push_back(s);
    tinygltf::AnimationChannel c;
    c.sampler = static_cast<int>(anim->samplers.size()) - 1;
    c.target_node = node;
    c.target_path = path;
    anim->channels.push_back(c);
  }

  // Writes the model; buffers and images are embedded.
  std::string write(const std::string& path, bool binary = false) {
    tinygltf::TinyGLTF writer;
    // A failed write marks the test as failed but still returns the path, as EXPECT_TRUE doesn't
    // stop the test.
    EXPECT_TRUE(writer.WriteGltfSceneToFile(&model, path, true, true, true, binary)) << path;
    return path;
  }

  tinygltf::Model model;
};

}  // namespace bt::test
