// glTF 2.0 to ModelAsset. tinygltf parses the file; everything it leaves unchecked
// (accessor bounds, index ranges, the node hierarchy) is checked here, because model
// files come from our generators and from artists and a bad one must not crash a level.

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/anim/ModelAsset.h"
#include "platform/log/Log.h"
#include "platform/render/ImageFile.h"

namespace bt {
namespace {

// Keeps a hostile "count" in a buffer-less accessor from allocating gigabytes.
constexpr std::size_t kMaxZeroFilledElements = 1u << 20;

// Turns one stored number into a float. With normalized set, integers are scaled to 0..1 or -1..1:
// unsigned byte 51 gives 51 / 255 = 0.2. The bytes are copied with memcpy because p may not be
// aligned for the wider type.
float readComponent(const std::uint8_t* p, int type, bool normalized) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return normalized ? p[0] / 255.0f : static_cast<float>(p[0]);
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      const auto v = static_cast<std::int8_t>(p[0]);
      // A signed byte reaches one step further down than up: -128 / 127 is about -1.008, so the
      // result is held at -1. The signed short case does the same for -32768.
      return normalized ? std::max(v / 127.0f, -1.0f) : static_cast<float>(v);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      std::uint16_t v;
      std::memcpy(&v, p, 2);
      return normalized ? v / 65535.0f : static_cast<float>(v);
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      std::int16_t v;
      std::memcpy(&v, p, 2);
      return normalized ? std::max(v / 32767.0f, -1.0f) : static_cast<float>(v);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      // The normalized flag has no effect here. Whole numbers above 2^24 may be rounded, since a
      // float can't hold them all, which is why index data goes through readIndex instead.
      return static_cast<float>(v);
    }
  }
  return 0.0f;
}

// Reads one index without going through float, so large vertex numbers stay exact. The default
// branch stands for unsigned int: both callers turn other types away with isIndexType first, and a
// new caller must do so too, or four bytes are read whatever the real size.
std::uint32_t readIndex(const std::uint8_t* p, int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return p[0];
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      std::uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    default: {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

// The integer types readIndex can read. It guards both the vertex indices and the index list of a
// sparse accessor.
bool isIndexType(int type) {
  return type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
         type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
         type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
}

// Raw element access for one accessor, bounds already checked.
struct ElementView {
  // Points into the parsed model's buffer and owns nothing, so a view must not outlive that model.
  const std::uint8_t* base = nullptr;  // nullptr: all zero (no buffer view)
  // Bytes from the start of one element to the start of the next. It stays 0 when base is null,
  // where nothing is read.
  std::size_t stride = 0;
  std::size_t count = 0;
  int components = 0;
  int componentType = 0;
  int componentSize = 0;
  bool normalized = false;
};

// Converts one parsed glTF model into a ModelAsset, in a single run. It keeps references to the
// parsed model, the name and the settings, so the three must outlive it. A method that returns
// false has left its reason in error_, and the half-filled asset is then to be dropped.
class Loader {
 public:
  Loader(const tinygltf::Model& g, const std::string& name, const ModelLoadSettings& settings)
      : g_(g), name_(name), settings_(settings) {}

  // The order matters: loadMeshes looks into the images to decide on textures, loadNodes uses the
  // mesh parts that loadMeshes made, and loadClips checks its channels against the finished node
  // list. The && chain stops at the first step that fails.
  bool run(ModelAsset& out) {
    out.path = name_;
    return loadImages(out) && loadMeshes(out) && loadNodes(out) && loadClips(out);
  }
  const std::string& error() const { return error_; }

 private:
  // Keeps the first message, which is the one nearest the cause, and returns false so that a check
  // can end with "return fail(...)". The file name is left out because loadModelFromMemory puts it
  // in front.
  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }
  void warn(const std::string& message) { log::warning("model '" + name_ + "': " + message); }

  // Checks an accessor and a byte range inside its buffer view and buffer.
  bool viewAccessor(int index, const std::string& what, ElementView& v) {
    // The index comes straight from the file, so it is tested before it is used on the list.
    // Callers treat a missing optional attribute themselves; here -1 is an error.
    if (index < 0 || index >= static_cast<int>(g_.accessors.size())) {
      return fail(what + ": accessor " + std::to_string(index) + " does not exist");
    }
    const tinygltf::Accessor& a = g_.accessors[index];
    const std::string where = what + " (accessor " + std::to_string(index) + ")";
    v.components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    v.componentSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    // Four components is the widest element that the readers and glm::vec4 take, so a 4x4 matrix
    // type with its 16 components is refused. The test for zero or less also catches type codes
    // for which tinygltf knows no size.
    if (v.components <= 0 || v.components > 4 || v.componentSize <= 0) {
      return fail(where + ": unsupported element type");
    }
    // readComponent has no case for doubles and would return 0 for each of them, so they are
    // refused rather than read as zeros.
    if (a.componentType == TINYGLTF_COMPONENT_TYPE_DOUBLE) return fail(where + ": double components");
    v.componentType = a.componentType;
    v.normalized = a.normalized;
    v.count = a.count;
    if (a.bufferView < 0) {
      // Without a buffer view there is no buffer length to hold the count against, so the fixed
      // limit does it. Such an accessor reads as zeros, which a sparse part may then overwrite in
      // applySparse.
      if (v.count > kMaxZeroFilledElements) return fail(where + ": too many elements");
      v.base = nullptr;
      return true;
    }
    const std::size_t elementSize = static_cast<std::size_t>(v.components) * v.componentSize;
    // The first pass takes the elements as packed. It also proves that the buffer view index is
    // valid, which the byteStride lookup below relies on.
    if (!rangeInView(a.bufferView, a.byteOffset, a.count, elementSize, 0, where, v.base, v.stride)) {
      return false;
    }
    if (g_.bufferViews[a.bufferView].byteStride != 0) {
      const int stride = a.ByteStride(g_.bufferViews[a.bufferView]);
      // Interleaved data has a stride larger than its element: a position of 12 bytes beside a
      // normal of 12 bytes has stride 24. A stride below the element size would make neighbouring
      // elements overlap, so it is refused.
      if (stride <= 0 || static_cast<std::size_t>(stride) < elementSize) {
        return fail(where + ": bad byte stride");
      }
      // Checks the range again with the real stride, since spread-out elements reach further than
      // the packed ones tested above. This call also replaces the packed stride in v.
      return rangeInView(a.bufferView, a.byteOffset, a.count, elementSize,
                         static_cast<std::size_t>(stride), where, v.base, v.stride);
    }
    return true;
  }

  // Finds `count` elements of `elementSize` bytes at `offset` in a buffer view (stride 0:
  // packed) and checks that they lie inside the view and the buffer.
  bool rangeInView(int viewIndex, std::size_t offset, std::size_t count, std::size_t elementSize,
                   std::size_t stride, const std::string& where, const std::uint8_t*& base,
                   std::size_t& strideOut) {
    if (viewIndex < 0 || viewIndex >= static_cast<int>(g_.bufferViews.size())) {
      return fail(where + ": buffer view " + std::to_string(viewIndex) + " does not exist");
    }
    const tinygltf::BufferView& view = g_.bufferViews[viewIndex];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(g_.buffers.size())) {
      return fail(where + ": buffer " + std::to_string(view.buffer) + " does not exist");
    }
    const auto& data = g_.buffers[view.buffer].data;
    if (stride == 0) stride = elementSize;
    strideOut = stride;
    const std::size_t viewEnd = view.byteOffset + view.byteLength;
    // The first half catches a sum of offset and length that wrapped round to a small number;
    // without it such a view would seem to fit.
    if (viewEnd < view.byteOffset || viewEnd > data.size()) {
      return fail(where + ": buffer view reaches past the end of its buffer");
    }
    // Every element needs at least one byte, so a count beyond the view's length is bad
    // and the product below cannot overflow.
    if (offset > view.byteLength ||
        (count > 0 && (count > view.byteLength || (count - 1) * stride + elementSize > view.byteLength - offset))) {
      // The last element needs its own bytes but not a full stride. With a view of 100 bytes,
      // offset 4, stride 16 and elements of 12, six elements need 5 * 16 + 12 = 92 of the 96 bytes
      // left and fit; seven need 108 and fail. Testing the offset first keeps byteLength - offset
      // from wrapping below zero.
      return fail(where + ": data reaches past the end of its buffer view");
    }
    base = data.data() + view.byteOffset + offset;
    return true;
  }

  // Reads an accessor as floats, `components` per element. allowed lists the element
  // widths the attribute may have (the result keeps the accessor's own width).
  bool readFloats(int index, const std::string& what, std::initializer_list<int> allowed,
                  std::vector<float>& out, int& components) {
    ElementView v;
    if (!viewAccessor(index, what, v)) return false;
    // The width decides how callers step through the flat list, so an unexpected one must fail
    // here: three-wide positions read from two-wide data would mix up the vertices.
    if (std::find(allowed.begin(), allowed.end(), v.components) == allowed.end()) {
      return fail(what + ": unexpected element type");
    }
    components = v.components;
    // The zeros are the result itself when the accessor has no buffer view. Otherwise the loop
    // below overwrites them.
    out.assign(v.count * v.components, 0.0f);
    if (v.base) {
      for (std::size_t i = 0; i < v.count; ++i) {
        const std::uint8_t* e = v.base + i * v.stride;
        for (int c = 0; c < v.components; ++c) {
          // The output is packed whatever the stride of the source: component 1 of element 2 in a
          // three-wide accessor lands at 2 * 3 + 1 = 7.
          out[i * v.components + c] = readComponent(e + c * v.componentSize, v.componentType, v.normalized);
        }
      }
    }
    return applySparse(index, what, v, out);
  }

  // Replaces single elements of values already read, as glTF sparse accessors ask: a list of n
  // element numbers goes with a list of n new elements. It has to run after the base values are in
  // place, and out must hold v.count * v.components floats.
  bool applySparse(int index, const std::string& what, const ElementView& v, std::vector<float>& out) {
    const tinygltf::Accessor& a = g_.accessors[index];
    if (!a.sparse.isSparse) return true;
    const std::string where = what + " (sparse accessor " + std::to_string(index) + ")";
    const auto& s = a.sparse;
    // Negative numbers must be stopped here, because the casts to size_t below would turn them
    // into huge ones.
    if (s.count < 0 || !isIndexType(s.indices.componentType) || s.indices.byteOffset < 0 ||
        s.values.byteOffset < 0) {
      return fail(where + ": bad sparse description");
    }
    const std::size_t n = static_cast<std::size_t>(s.count);
    const int indexSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(s.indices.componentType));
    // Replacement elements have the same type and width as the accessor they change, so the sizes
    // in v serve for them as well. Both lists are read as packed, hence the stride of 0 in the two
    // calls.
    const std::size_t elementSize = static_cast<std::size_t>(v.components) * v.componentSize;
    const std::uint8_t* indices = nullptr;
    const std::uint8_t* values = nullptr;
    std::size_t indexStride = 0;
    std::size_t valueStride = 0;
    if (!rangeInView(s.indices.bufferView, static_cast<std::size_t>(s.indices.byteOffset), n,
                     static_cast<std::size_t>(indexSize), 0, where, indices, indexStride) ||
        !rangeInView(s.values.bufferView, static_cast<std::size_t>(s.values.byteOffset), n, elementSize, 0,
                     where, values, valueStride)) {
      return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t target = readIndex(indices + i * indexStride, s.indices.componentType);
      // The target comes from the file and is used as a write position, so it is tested before out
      // is touched. Elements replaced earlier in the loop stay changed, which does no harm as the
      // load fails.
      if (target >= v.count) return fail(where + ": index out of range");
      for (int c = 0; c < v.components; ++c) {
        out[target * v.components + c] =
            readComponent(values + i * valueStride + c * v.componentSize, v.componentType, v.normalized);
      }
    }
    return true;
  }

  // Reads an index accessor as whole numbers. It checks that the indices lie inside their buffer,
  // not that they name real vertices; loadPrimitive does that, as it knows the vertex count.
  bool readIndices(int index, const std::string& what, std::vector<std::uint32_t>& out) {
    ElementView v;
    if (!viewAccessor(index, what, v)) return false;
    // A missing buffer has to be refused because the loop below reads through v.base without a
    // null test. Sparse indices are refused because applySparse works on floats and isn't run for
    // this list.
    if (v.components != 1 || !isIndexType(v.componentType) || !v.base || g_.accessors[index].sparse.isSparse) {
      return fail(what + ": indices must be unsigned integer scalars in a buffer");
    }
    out.resize(v.count);
    for (std::size_t i = 0; i < v.count; ++i) out[i] = readIndex(v.base + i * v.stride, v.componentType);
    return true;
  }

  bool loadImages(ModelAsset& out) {
    // One entry per glTF image is made even for those that stay empty, so that an image number
    // from the file is also its index in the asset.
    out.images.resize(g_.images.size());
    images_ = &out.images;
    if (!settings_.loadImages) return true;
    for (std::size_t i = 0; i < g_.images.size(); ++i) {
      const tinygltf::Image& src = g_.images[i];
      const std::size_t pixels = src.width > 0 && src.height > 0
                                     ? static_cast<std::size_t>(src.width) * static_cast<std::size_t>(src.height)
                                     : 0;
      const int bytesPerChannel = src.bits == 16 ? 2 : 1;
      // Compares the pixel data with what the width, height, channels and depth call for before
      // copying. An image that fails leaves its slot empty and the load goes on; loadPrimitive
      // then draws its meshes without a texture.
      if (pixels == 0 || src.component < 1 || src.component > 4 || (src.bits != 8 && src.bits != 16) ||
          src.image.size() < pixels * src.component * bytesPerChannel) {
        warn("image " + std::to_string(i) + " ('" + src.uri.substr(0, 64) + "') could not be decoded");
        continue;
      }
      ImageData& img = out.images[i];
      img.width = src.width;
      img.height = src.height;
      img.rgba.resize(pixels * 4);
      for (std::size_t p = 0; p < pixels; ++p) {
        // Alpha starts at 255, so an image of three channels comes out opaque.
        std::uint8_t ch[4] = {0, 0, 0, 255};
        for (int c = 0; c < src.component; ++c) {
          // 16-bit channels keep their high byte (little-endian storage).
          const std::size_t at = (p * src.component + c) * bytesPerChannel;
          // In 16-bit data with four channels, the first channel of pixel 1 starts at byte (1 * 4
          // + 0) * 2 = 8, and byte 9 is taken. In 8-bit data the added term is 0.
          ch[c] = src.image[at + bytesPerChannel - 1];
        }
        if (src.component <= 2) {  // grey (+ alpha)
          // Grey with alpha arrives as two channels, so alpha sits in ch[1] and must be saved
          // before grey is spread over it. The pair (90, 200) becomes (90, 90, 90, 200).
          const std::uint8_t alpha = src.component == 2 ? ch[1] : 255;
          ch[1] = ch[2] = ch[0];
          ch[3] = alpha;
        }
        std::memcpy(&img.rgba[p * 4], ch, 4);
      }
    }
    return true;
  }

  // Flattens glTF's meshes and their primitives into one list of parts and notes in meshParts_
  // which parts came from which mesh. A skipped primitive adds no part, so a mesh may end up with
  // fewer parts than primitives, or none.
  bool loadMeshes(ModelAsset& out) {
    meshParts_.resize(g_.meshes.size());
    for (std::size_t m = 0; m < g_.meshes.size(); ++m) {
      const tinygltf::Mesh& mesh = g_.meshes[m];
      for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
        std::string label = mesh.name.empty() ? "mesh" + std::to_string(m) : mesh.name;
        // The number is the primitive's place in the file, so names don't shift when an earlier
        // primitive is skipped. The second primitive of "hut" is "hut.1".
        if (mesh.primitives.size() > 1) label += "." + std::to_string(p);
        ModelMesh part;
        bool skipped = false;
        if (!loadPrimitive(mesh.primitives[p], label, part, skipped)) return false;
        if (skipped) continue;
        meshParts_[m].push_back(static_cast<int>(out.meshes.size()));
        out.meshes.push_back(std::move(part));
      }
    }
    return true;
  }

  // Builds one drawable part from a primitive. There are three outcomes: false for broken data,
  // which fails the model; true with skipped set for a primitive that can't be drawn, which is
  // passed over; and true with part filled.
  bool loadPrimitive(const tinygltf::Primitive& prim, const std::string& label, ModelMesh& part,
                     bool& skipped) {
    const std::string what = "mesh '" + label + "'";
    // A primitive without a mode is a triangle list, the glTF default.
    const int mode = prim.mode < 0 ? TINYGLTF_MODE_TRIANGLES : prim.mode;
    if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
        mode != TINYGLTF_MODE_TRIANGLE_FAN) {
      warn(what + ": only triangle primitives are drawn; one with mode " + std::to_string(mode) + " skipped");
      skipped = true;
      return true;
    }
    const auto attr = [&](const char* key) {
      auto it = prim.attributes.find(key);
      return it == prim.attributes.end() ? -1 : it->second;
    };
    if (attr("POSITION") < 0) {
      warn(what + ": a primitive without POSITION skipped");
      skipped = true;
      return true;
    }
    std::vector<float> pos, nrm, col, uv;
    // The widths double as presence flags. A count left at 0 means that the attribute is absent,
    // and the vertex loop tests nc, cc and uc on that basis.
    int pc = 0, nc = 0, cc = 0, uc = 0;
    if (!readFloats(attr("POSITION"), what + " POSITION", {3}, pos, pc)) return false;
    const std::size_t vertexCount = pos.size() / 3;
    const auto optional = [&](const char* key, std::initializer_list<int> widths, std::vector<float>& data,
                              int& comps) {
      if (attr(key) < 0) return true;
      if (!readFloats(attr(key), what + " " + key, widths, data, comps)) return false;
      // The vertex loop reads these lists with the position's index, so a shorter list would be
      // read past its end. The division can't be by zero, because readFloats has set comps to one
      // of the allowed widths.
      if (data.size() / comps != vertexCount) return fail(what + " " + key + ": count differs from POSITION");
      return true;
    };
    if (!optional("NORMAL", {3}, nrm, nc) || !optional("COLOR_0", {3, 4}, col, cc) ||
        !optional("TEXCOORD_0", {2}, uv, uc)) {
      return false;
    }

    glm::vec4 baseColor(1.0f);
    if (prim.material >= 0) {
      if (prim.material >= static_cast<int>(g_.materials.size())) {
        return fail(what + ": material " + std::to_string(prim.material) + " does not exist");
      }
      const tinygltf::Material& mat = g_.materials[prim.material];
      const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
      if (f.size() == 4) baseColor = glm::vec4(f[0], f[1], f[2], f[3]);
      part.doubleSided = mat.doubleSided;
      part.blend = mat.alphaMode == "BLEND";
      if (mat.emissiveFactor.size() == 3) {
        part.data.emissive = glm::vec3(mat.emissiveFactor[0], mat.emissiveFactor[1], mat.emissiveFactor[2]);
      }
      const int tex = mat.pbrMetallicRoughness.baseColorTexture.index;
      if (tex >= 0) {
        const int source = tex < static_cast<int>(g_.textures.size()) ? g_.textures[tex].source : -1;
        if (source < 0 || source >= static_cast<int>(g_.images.size())) {
          warn(what + ": base colour texture " + std::to_string(tex) + " has no image; drawn untextured");
        } else if (settings_.loadImages && !(*images_)[source].rgba.empty()) {
          part.image = source;
        }
        if (mat.pbrMetallicRoughness.baseColorTexture.texCoord != 0) {
          warn(what + ": only TEXCOORD_0 is read for the base colour texture");
        }
      }
    }

    std::vector<Vertex> verts(vertexCount);
    for (std::size_t i = 0; i < vertexCount; ++i) {
      Vertex& v = verts[i];
      v.position = glm::vec3(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]);
      if (nc) v.normal = glm::vec3(nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]);
      if (cc) {
        v.color = glm::vec4(col[i * cc], col[i * cc + 1], col[i * cc + 2], cc == 4 ? col[i * cc + 3] : 1.0f);
      }
      // The material colour is baked into the vertices, because ModelMesh has no field for it.
      // With a vertex colour of (0.5, 1, 1, 1), a base colour of (0.5, 0.5, 0.5, 1) gives (0.25,
      // 0.5, 0.5, 1).
      v.color *= baseColor;
      if (uc) v.uv = glm::vec2(uv[i * 2], uv[i * 2 + 1]);
    }

    std::vector<std::uint32_t> raw;
    if (prim.indices >= 0) {
      if (!readIndices(prim.indices, what + " indices", raw)) return false;
      for (std::uint32_t i : raw) {
        // From here on the indices are used on verts without a further test, and they go out with
        // the mesh, so one that is too large fails the load.
        if (i >= vertexCount) return fail(what + ": vertex index " + std::to_string(i) + " out of range");
      }
    } else {
      // A primitive without indices uses its vertices in file order; numbering them lets both
      // kinds share the triangle code below.
      raw.resize(vertexCount);
      for (std::size_t i = 0; i < vertexCount; ++i) raw[i] = static_cast<std::uint32_t>(i);
    }
    std::vector<std::uint32_t> tris;
    if (mode == TINYGLTF_MODE_TRIANGLES) {
      // Drops a last triangle that isn't complete: 7 indices give 7 / 3 * 3 = 6.
      tris.assign(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(raw.size() / 3 * 3));
    } else {
      // Strips and fans are unrolled into plain triangles, one for each index from the third on.
      // Fewer than three indices give none. In a fan the first index is a corner of each triangle:
      // 0 1 2 3 becomes (0, 1, 2) and (0, 2, 3).
      for (std::size_t i = 2; i < raw.size(); ++i) {
        if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
          tris.insert(tris.end(), {raw[0], raw[i - 1], raw[i]});
        } else if (i % 2 == 0) {
          tris.insert(tris.end(), {raw[i - 2], raw[i - 1], raw[i]});
        } else {
          // Each odd triangle of a strip runs the other way round, so its first two corners are
          // swapped to keep the facing alike. The strip 0 1 2 3 gives (0, 1, 2) and then (2, 1,
          // 3).
          tris.insert(tris.end(), {raw[i - 1], raw[i - 2], raw[i]});
        }
      }
    }

    part.data.name = label;
    if (nc) {
      part.data.vertices = std::move(verts);
      part.data.indices = std::move(tris);
      return true;
    }
    // No normals: faceted shading, which is also how the low-poly art is meant to look.
    // Each triangle gets its own corners so that the face normal isn't shared.
    part.data.vertices.reserve(tris.size());
    // Corners are copied, so vertices and indices end up equally many: a quad of 4 vertices and 6
    // indices becomes 6 of both.
    part.data.indices.reserve(tris.size());
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
      Vertex a = verts[tris[t]], b = verts[tris[t + 1]], c = verts[tris[t + 2]];
      glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
      const float len = glm::length(n);
      // A triangle without area has no direction, and dividing by its length of zero would give
      // NaN normals, so it gets one pointing up. For corners (0,0,0), (1,0,0) and (0,1,0) the
      // cross product gives (0,0,1), the side from which they run counter-clockwise.
      n = len > 1e-12f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
      a.normal = b.normal = c.normal = n;
      for (const Vertex& v : {a, b, c}) {
        part.data.indices.push_back(static_cast<std::uint32_t>(part.data.vertices.size()));
        part.data.vertices.push_back(v);
      }
    }
    return true;
  }

  // Works in two passes. The first gives each node its name, rest transform and mesh parts; the
  // second turns glTF's child lists into parent links, which needs the nodes to exist already.
  // finishHierarchy then completes and checks the tree.
  bool loadNodes(ModelAsset& out) {
    const int count = static_cast<int>(g_.nodes.size());
    out.nodes.resize(g_.nodes.size());
    bool skinWarned = false;
    for (int i = 0; i < count; ++i) {
      const tinygltf::Node& src = g_.nodes[i];
      ModelNode& n = out.nodes[i];
      n.name = src.name;
      if (!restTransform(src, i, n.rest)) return false;
      if (src.mesh >= 0) {
        if (src.mesh >= static_cast<int>(g_.meshes.size())) {
          return fail("node " + std::to_string(i) + ": mesh " + std::to_string(src.mesh) + " does not exist");
        }
        // A copy of the list, so several nodes may draw the same mesh. The parts themselves are
        // shared through their indices.
        n.meshes = meshParts_[src.mesh];
      }
      if (src.skin >= 0 && !skinWarned) {
        warn("skins are not supported; skinned meshes are drawn in their bind pose");
        skinWarned = true;
      }
    }
    for (int i = 0; i < count; ++i) {
      for (int c : g_.nodes[i].children) {
        if (c < 0 || c >= count) {
          return fail("node " + std::to_string(i) + ": child " + std::to_string(c) + " does not exist");
        }
        // A parent already set means that the child was listed before, by another node or twice by
        // this one. Longer loops, such as two nodes naming each other, pass this test and are left
        // to finishHierarchy.
        if (out.nodes[c].parent >= 0 || c == i) {
          return fail("node " + std::to_string(c) + " has more than one parent");
        }
        out.nodes[c].parent = i;
      }
    }
    if (std::string e = out.finishHierarchy(); !e.empty()) return fail(e);
    return true;
  }

  // Fills t from a node's matrix or from its separate translation, rotation and scale. What the
  // node leaves out keeps the identity value that t starts with. If a node gives both forms, the
  // separate values replace those taken from the matrix.
  bool restTransform(const tinygltf::Node& src, int index, NodeTransform& t) {
    const std::string where = "node " + std::to_string(index);
    if (src.matrix.size() == 16) {
      glm::mat4 m;
      for (int c = 0; c < 4; ++c) {
        // Both glTF and glm store a matrix column by column, so column c starts at number c * 4
        // and the translation is in the last column.
        for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(src.matrix[c * 4 + r]);
      }
      t.translation = glm::vec3(m[3]);
      glm::vec3 axes[3] = {glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2])};
      for (int k = 0; k < 3; ++k) t.scale[k] = glm::length(axes[k]);
      // Lengths are positive and so lose a mirroring, which shows as a negative determinant.
      // Putting the minus sign on x leaves a proper rotation for quat_cast. A matrix that scales x
      // by -2 has lengths (2, 1, 1); the scale becomes (-2, 1, 1) and the rotation is none.
      if (glm::dot(glm::cross(axes[0], axes[1]), axes[2]) < 0.0f) t.scale.x = -t.scale.x;
      for (int k = 0; k < 3; ++k) {
        // A flattened axis has no direction left to take a rotation from, and the division below
        // would give NaN or infinity. A zero in the separate scale numbers is accepted, as nothing
        // is divided by it.
        if (std::abs(t.scale[k]) < 1e-12f) return fail(where + ": matrix with a zero scale");
        axes[k] /= t.scale[k];
      }
      t.rotation = glm::normalize(glm::quat_cast(glm::mat3(axes[0], axes[1], axes[2])));
    } else if (!src.matrix.empty()) {
      return fail(where + ": matrix must have 16 numbers");
    }
    if (!src.translation.empty()) {
      if (src.translation.size() != 3) return fail(where + ": translation must have 3 numbers");
      t.translation = glm::vec3(src.translation[0], src.translation[1], src.translation[2]);
    }
    if (!src.rotation.empty()) {
      if (src.rotation.size() != 4) return fail(where + ": rotation must have 4 numbers");
      // glTF lists the quaternion as x, y, z, w, whereas this glm constructor takes w first.
      const glm::quat q(static_cast<float>(src.rotation[3]), static_cast<float>(src.rotation[0]),
                        static_cast<float>(src.rotation[1]), static_cast<float>(src.rotation[2]));
      if (glm::length(q) < 1e-6f) return fail(where + ": zero rotation quaternion");
      t.rotation = glm::normalize(q);
    }
    if (!src.scale.empty()) {
      if (src.scale.size() != 3) return fail(where + ": scale must have 3 numbers");
      t.scale = glm::vec3(src.scale[0], src.scale[1], src.scale[2]);
    }
    // The size tests above let NaN through, because a comparison with NaN is false. This last
    // check catches it, along with numbers too large for a float, before they spread to the node's
    // children.
    const auto finite = [](glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    if (!finite(t.translation) || !finite(t.scale) || !std::isfinite(t.rotation.w) ||
        !finite(glm::vec3(t.rotation.x, t.rotation.y, t.rotation.z))) {
      return fail(where + ": non-finite transform");
    }
    return true;
  }

  // Turns glTF animations into clips. It must run after loadNodes, since validateClip is given the
  // size of the node list. Odd or unsupported parts are dropped with a warning, but a channel that
  // points outside the file's lists fails the whole model.
  bool loadClips(ModelAsset& out) {
    bool weightsWarned = false;
    for (std::size_t a = 0; a < g_.animations.size(); ++a) {
      const tinygltf::Animation& anim = g_.animations[a];
      AnimationClip clip;
      clip.name = anim.name.empty() ? "animation" + std::to_string(a) : anim.name;
      const std::string what = "clip '" + clip.name + "'";
      // Clips are found by name, so a second one of the same name could not be reached. The test
      // also covers the made-up names: an unnamed animation at index 2 is called "animation2".
      if (out.findClip(clip.name)) {
        warn(what + " appears twice; the first one is kept");
        continue;
      }
      // The type is tested first because extras may hold anything. Without a usable wrapMode the
      // clip's field stays empty, and the player's default applies.
      if (anim.extras.IsObject() && anim.extras.Has("wrapMode") && anim.extras.Get("wrapMode").IsString()) {
        const std::string mode = anim.extras.Get("wrapMode").Get<std::string>();
        if (mode == "loop") {
          clip.wrapMode = WrapMode::Loop;
        } else if (mode == "once") {
          clip.wrapMode = WrapMode::Once;
        } else if (mode == "clampForever") {
          clip.wrapMode = WrapMode::ClampForever;
        } else {
          warn(what + ": unknown wrapMode '" + mode + "' ignored");
        }
      }
      for (std::size_t c = 0; c < anim.channels.size(); ++c) {
        const tinygltf::AnimationChannel& ch = anim.channels[c];
        const std::string cwhat = what + " channel " + std::to_string(c);
        AnimationChannel out_ch;
        if (ch.target_path == "translation") {
          out_ch.path = AnimPath::Translation;
        } else if (ch.target_path == "rotation") {
          out_ch.path = AnimPath::Rotation;
        } else if (ch.target_path == "scale") {
          out_ch.path = AnimPath::Scale;
        } else {
          if (!weightsWarned) warn(what + ": morph weight channels are not supported and are ignored");
          // One flag serves the whole model, so a file with many such channels warns once. The
          // skip comes before the node and sampler checks, which these channels therefore don't
          // have to pass.
          weightsWarned = true;
          continue;
        }
        if (ch.target_node < 0) continue;  // targets an extension's object, not a node
        if (ch.target_node >= static_cast<int>(g_.nodes.size())) {
          return fail(cwhat + ": node " + std::to_string(ch.target_node) + " does not exist");
        }
        if (ch.sampler < 0 || ch.sampler >= static_cast<int>(anim.samplers.size())) {
          return fail(cwhat + ": sampler " + std::to_string(ch.sampler) + " does not exist");
        }
        const tinygltf::AnimationSampler& s = anim.samplers[ch.sampler];
        if (s.interpolation == "LINEAR" || s.interpolation.empty()) {
          out_ch.interpolation = Interpolation::Linear;
        } else if (s.interpolation == "STEP") {
          out_ch.interpolation = Interpolation::Step;
        } else if (s.interpolation == "CUBICSPLINE") {
          out_ch.interpolation = Interpolation::CubicSpline;
        } else {
          return fail(cwhat + ": unknown interpolation '" + s.interpolation + "'");
        }
        out_ch.node = ch.target_node;
        int comps = 0;
        if (!readFloats(s.input, cwhat + " times", {1}, out_ch.times, comps)) return false;
        std::vector<float> values;
        const int width = out_ch.path == AnimPath::Rotation ? 4 : 3;
        // Translation and scale must be three wide and rotation four wide. Integer rotations that
        // are marked normalized arrive here already scaled to -1..1.
        if (!readFloats(s.output, cwhat + " values", {width}, values, comps)) return false;
        // Counts value entries, not keys. A rotation with 2 keys has 8 numbers and 2 entries when
        // linear, but 24 numbers and 6 entries as a cubic spline. Whether that fits the number of
        // times is left to validateClip.
        out_ch.values.resize(values.size() / width);
        for (std::size_t k = 0; k < out_ch.values.size(); ++k) {
          glm::vec4 v(0.0f);
          for (int i = 0; i < width; ++i) v[i] = values[k * width + i];
          out_ch.values[k] = v;
        }
        // sampleChannel needs at least one key, so an empty channel is dropped here and the rest
        // of the clip is kept.
        if (out_ch.times.empty()) {
          warn(cwhat + ": no keyframes; ignored");
          continue;
        }
        clip.channels.push_back(std::move(out_ch));
      }
      clip.updateDuration();
      // Checks what the reading above did not: that times increase and that the value counts match
      // them. Playback samples the channels on that assumption, so a clip that breaks it fails the
      // load.
      if (std::string e = validateClip(clip, static_cast<int>(out.nodes.size())); !e.empty()) return fail(e);
      out.clips.push_back(std::move(clip));
    }
    return true;
  }

  const tinygltf::Model& g_;
  const std::string& name_;
  const ModelLoadSettings& settings_;
  std::string error_;
  // Indexed by glTF mesh: the places in ModelAsset::meshes of the parts made from it. Filled by
  // loadMeshes and read by loadNodes.
  std::vector<std::vector<int>> meshParts_;
  // Set by loadImages to the image list of the asset being filled, and not owned. loadPrimitive
  // reads through it, so loadImages must have run first.
  const std::vector<ImageData>* images_ = nullptr;  // glTF mesh -> ModelAsset::meshes entries
};

// Stands in for the decoder when images aren't wanted. Returning true tells tinygltf that the
// image is dealt with, so the parse goes on without pixels.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
  return true;
}

// Embedded textures go through the game's own decoder and its size limit, not
// the copy of stb_image inside tinygltf. A texture that cannot be read leaves
// the model untextured (warned about), not unloaded.
bool decodeGltfImage(tinygltf::Image* image, const int index, std::string*, std::string* warn, int, int,
                     const unsigned char* bytes, int size, void*) {
  std::string why;
  auto img = size > 0 ? decodeImage({bytes, std::size_t(size)}, why) : std::nullopt;
  if (!img) {
    if (warn) *warn += "image " + std::to_string(index) + ": " + (why.empty() ? "empty" : why) + "\n";
    // Returning true keeps the parse going. The image is left without pixels, so loadImages finds
    // it too short and skips it. The reason goes into tinygltf's warning text, which
    // loadModelFromMemory logs.
    return true;
  }
  image->width = img->width;
  image->height = img->height;
  // decodeImage hands over RGBA with 8 bits per channel. These fields must say so, because
  // loadImages works out the expected size and the layout from them.
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image->image = std::move(img->rgba);
  return true;
}

// Shortens a parser message for the log: line ends at the back are removed, and text over 400
// bytes is cut and marked with dots. Line breaks inside the text remain.
std::string firstLines(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.size() > 400) text = text.substr(0, 400) + "...";
  return text;
}

}  // namespace

// Parses the bytes with tinygltf, then lets a Loader check and convert the result. The parsed
// model lives in this function and is gone on return, so the asset must hold copies. Failures come
// back as a result that starts with the model's name.
ModelLoadResult loadModelFromMemory(std::span<const std::uint8_t> bytes, const std::string& name,
                                    const std::string& baseDir, const ModelLoadSettings& settings) {
  const std::string prefix = "model '" + name + "': ";
  if (bytes.empty()) return ModelLoadResult::failure(prefix + "empty file");
  // tinygltf takes the length as an unsigned int, so a larger size would be cut short by the cast
  // below.
  if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
    return ModelLoadResult::failure(prefix + "file too large");
  }
  try {
    tinygltf::TinyGLTF parser;
    parser.SetImageLoader(settings.loadImages ? decodeGltfImage : skipImage, nullptr);
    tinygltf::Model g;
    std::string err, warn;
    // A binary glTF file starts with the four letters "glTF". Anything else is handed to the JSON
    // parser, which reports text it can't read. The length test keeps memcmp from reading past a
    // shorter input.
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    const auto length = static_cast<unsigned int>(bytes.size());
    const bool parsed =
        binary ? parser.LoadBinaryFromMemory(&g, &err, &warn, bytes.data(), length, baseDir)
               : parser.LoadASCIIFromString(&g, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                            length, baseDir);
    // Logged before the outcome is looked at, so the warnings aren't lost when the parse fails.
    if (!warn.empty()) log::warning(prefix + firstLines(warn));
    if (!parsed) {
      return ModelLoadResult::failure(prefix + (err.empty() ? "not a glTF file" : firstLines(err)));
    }
    auto model = std::make_shared<ModelAsset>();
    Loader loader(g, name, settings);
    if (!loader.run(*model)) return ModelLoadResult::failure(prefix + loader.error());
    return ModelLoadResult::success(std::move(model));
  } catch (const std::exception& e) {
    return ModelLoadResult::failure(prefix + "parse failure: " + e.what());
  }
}

ModelLoadResult loadModel(const std::string& path, const ModelLoadSettings& settings) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return ModelLoadResult::failure("model '" + path + "': cannot open file");
  // The extra parentheses round the first iterator are needed: without them the line would declare
  // a function. An empty file gives an empty list, which loadModelFromMemory reports.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return ModelLoadResult::failure("model '" + path + "': read error");
  const std::string dir = std::filesystem::path(path).parent_path().string();
  // Buffers and images named in the file are looked up beside it. For "models/hut.gltf" that is
  // "models"; a bare "hut.gltf" has no parent path, so the current directory is used.
  return loadModelFromMemory(bytes, path, dir.empty() ? "." : dir, settings);
}

}  // namespace bt
