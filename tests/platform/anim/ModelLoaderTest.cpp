/*
 * Tests the model loader end to end: glTF files are written to a temp folder and loaded, and the
 * resulting asset or error text is compared with known values. Most tests start from critter(),
 * one small model whose node, accessor and clip numbers they rely on, so reordering its calls
 * changes what they check. The error cases use hand-written JSON, edits made to the critter before
 * it is written, or damaged bytes. The cache tests add sharing, remembered failures and loads from
 * several threads.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "GltfBuilder.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/ModelAsset.h"
#include "support/LogCapture.h"

namespace bt {
namespace {

using test::GltfBuilder;
using test::TempDir;

// Four RGBA pixels: red, green, blue and a half-transparent white, whose alpha of 128 shows
// whether the alpha channel survives loading.
const std::vector<unsigned char> kPixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};

// root -> body -> {head, tail}. The body carries an untextured quad without normals,
// the head a textured triangle plus a line primitive that can't be drawn, the tail a
// matrix transform. Clips: walk (LINEAR body move, STEP head turn), attack (once).
GltfBuilder critter() {
  GltfBuilder b;
  // Nodes are numbered in the order they are added: root 0, body 1, head 2, tail 3. The tests use
  // these numbers directly.
  const int root = b.addNode("root", -1);
  const int body = b.addNode("body", root, {0, 1, 0});
  const int head = b.addNode("head", body, {0, 0.5, 0});
  const int tail = b.addNode("tail", body);
  // Multiplied as translation, rotation, scale, the order in which glTF composes a node, so the
  // loader can recover (0, 0, -1), 90 degrees about y and a scale of 2.
  const glm::mat4 tailMatrix = glm::translate(glm::mat4(1), glm::vec3(0, 0, -1)) *
                               glm::mat4_cast(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))) *
                               glm::scale(glm::mat4(1), glm::vec3(2));
  // glTF stores matrices column by column, and glm indexes the column first, so the outer loop
  // runs over columns.
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) b.model.nodes[tail].matrix.push_back(tailMatrix[c][r]);
  }

  tinygltf::Primitive quad;
  // The winding sets the normal the loader has to derive. For corners 0, 1, 2 the edges (0, 0, 1)
  // and (1, 0, 1) have the cross product (0, 1, 0), so the quad faces up. This has to stay the
  // first addFloats call, because a later test edits accessor 0 and view 0.
  quad.attributes["POSITION"] = b.addFloats({0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0}, 3);
  // The fourth corner alone has alpha 0.5, which lets a test follow it through the split into
  // separate triangles.
  quad.attributes["COLOR_0"] = b.addFloats({1, 0.5f, 0.5f, 1, 1, 0.5f, 0.5f, 1, 1, 0.5f, 0.5f, 1, 1, 0.5f, 0.5f, 0.5f}, 4);
  quad.indices = b.addIndices({0, 1, 2, 0, 2, 3});
  quad.material = b.addMaterial({0.5, 1, 1, 1});
  quad.mode = TINYGLTF_MODE_TRIANGLES;
  tinygltf::Mesh bodyMesh;
  bodyMesh.name = "bodyMesh";
  bodyMesh.primitives.push_back(quad);
  b.model.meshes.push_back(bodyMesh);
  b.model.nodes[body].mesh = 0;

  tinygltf::Primitive tri;
  // No indices are given for this triangle, so the loader has to number its corners itself.
  tri.attributes["POSITION"] = b.addFloats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3);
  tri.attributes["NORMAL"] = b.addFloats({0, 0, 1, 0, 0, 1, 0, 0, 1}, 3);
  tri.attributes["TEXCOORD_0"] = b.addFloats({0, 0, 1, 0, 0, 1}, 2);
  tri.material = b.addMaterial({1, 1, 1, 1}, b.addTexture(kPixels));
  tri.mode = TINYGLTF_MODE_TRIANGLES;
  // Copied from the triangle and changed in mode alone, so the mode is the one reason to drop it.
  tinygltf::Primitive line = tri;
  line.mode = TINYGLTF_MODE_LINE;
  tinygltf::Mesh headMesh;
  headMesh.name = "headMesh";
  headMesh.primitives = {tri, line};
  b.model.meshes.push_back(headMesh);
  b.model.nodes[head].mesh = 1;

  const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  b.addChannel("walk", body, "translation", {0, 1}, {0, 1, 0, 0, 2, 0});
  // The key values are in glTF's x, y, z, w order, with (0, 0, 0, 1) as the identity. They are
  // written out by member, so glm's own component order doesn't matter.
  b.addChannel("walk", head, "rotation", {0, 0.5f}, {0, 0, 0, 1, turn.x, turn.y, turn.z, turn.w}, "STEP");
  b.addChannel("attack", tail, "scale", {0, 0.25f}, {1, 1, 1, 3, 3, 3});
  tinygltf::Value::Object extras;
  extras["wrapMode"] = tinygltf::Value(std::string("once"));
  // back() is the attack clip because its channel was added last. A new clip added between the two
  // would receive the wrap mode instead.
  b.model.animations.back().extras = tinygltf::Value(extras);
  return b;
}

// The parameter picks the format: true writes a binary .glb, false a text .gltf. Both have to give
// the same asset.
class AnimModelLoader : public ::testing::TestWithParam<bool> {
 protected:
  TempDir dir{"bt-anim"};
  test::LogCapture logs;
};

TEST_P(AnimModelLoader, LoadsNodesMeshesImagesAndClips) {
  const bool binary = GetParam();
  GltfBuilder b = critter();
  const std::string path = b.write((dir / (binary ? "critter.glb" : "critter.gltf")).string(), binary);

  const ModelLoadResult result = loadModel(path);
  // A fatal check, since the model is dereferenced just below.
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.error(), "");
  const ModelAsset& m = *result.model();
  EXPECT_EQ(m.path, path);

  ASSERT_EQ(m.nodes.size(), 4u);
  EXPECT_EQ(m.findNode("root"), 0);
  EXPECT_EQ(m.findNode("tail"), 3);
  EXPECT_EQ(m.findNode("nope"), -1);
  EXPECT_EQ(m.nodes[0].parent, -1);
  EXPECT_EQ(m.nodes[2].parent, 1);
  EXPECT_EQ(m.nodes[3].parent, 1);
  EXPECT_EQ(m.nodes[1].children, (std::vector<int>{2, 3}));
  // Parents come before their children in this order, so one pass over it can compute world
  // transforms.
  EXPECT_EQ(m.order, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(m.nodes[1].rest.translation, glm::vec3(0, 1, 0));

  // The tail's matrix comes apart into its TRS again.
  const NodeTransform& tail = m.nodes[3].rest;
  EXPECT_NEAR(glm::distance(tail.translation, glm::vec3(0, 0, -1)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(tail.scale, glm::vec3(2)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::degrees(glm::angle(tail.rotation)), 90.0f, 1e-3f);
  EXPECT_NEAR(glm::axis(tail.rotation).y, 1.0f, 1e-4f);

  // The line primitive is dropped (with a warning); the two triangle parts remain.
  ASSERT_EQ(m.meshes.size(), 2u);
  EXPECT_EQ(m.nodes[1].meshes, (std::vector<int>{0}));
  EXPECT_EQ(m.nodes[2].meshes, (std::vector<int>{1}));
  // Mode 1 is glTF's number for LINES, the primitive that critter() adds beside the triangle.
  EXPECT_TRUE(logs.contains("mode 1 skipped", LogLevel::Warning));
  EXPECT_EQ(m.meshes[0].data.name, "bodyMesh");
  EXPECT_EQ(m.meshes[1].data.name, "headMesh.0");

  const ModelMesh& head = m.meshes[1];
  ASSERT_EQ(head.data.vertices.size(), 3u);
  EXPECT_EQ(head.data.indices, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(head.data.vertices[1].uv, glm::vec2(1, 0));
  EXPECT_EQ(head.data.vertices[2].normal, glm::vec3(0, 0, 1));
  EXPECT_EQ(head.data.vertices[0].color, glm::vec4(1));  // no COLOR_0, white material
  // The mesh refers to its picture by an index into the model's images; -1 stands for none, as the
  // untextured quad shows.
  ASSERT_EQ(head.image, 0);
  ASSERT_EQ(m.images.size(), 1u);
  EXPECT_EQ(m.images[0].width, 2);
  EXPECT_EQ(m.images[0].height, 2);
  EXPECT_EQ(m.images[0].rgba, kPixels);

  ASSERT_EQ(m.clips.size(), 2u);
  const AnimationClip* walk = m.findClip("walk");
  ASSERT_NE(walk, nullptr);
  // The clip lasts until the latest key of its channels: the body move ends at 1 s, the head turn
  // at 0.5 s.
  EXPECT_FLOAT_EQ(walk->duration, 1.0f);
  EXPECT_FALSE(walk->wrapMode.has_value());
  ASSERT_EQ(walk->channels.size(), 2u);
  EXPECT_EQ(walk->channels[0].node, 1);
  EXPECT_EQ(walk->channels[0].path, AnimPath::Translation);
  EXPECT_EQ(walk->channels[0].interpolation, Interpolation::Linear);
  EXPECT_EQ(walk->channels[0].times, (std::vector<float>{0, 1}));
  // Key values are held as vec4 whatever the path, so a translation has 0 in w.
  EXPECT_EQ(walk->channels[0].values[1], glm::vec4(0, 2, 0, 0));
  EXPECT_EQ(walk->channels[1].path, AnimPath::Rotation);
  EXPECT_EQ(walk->channels[1].interpolation, Interpolation::Step);
  const AnimationClip* attack = m.findClip("attack");
  ASSERT_NE(attack, nullptr);
  EXPECT_FLOAT_EQ(attack->duration, 0.25f);
  EXPECT_EQ(attack->wrapMode, WrapMode::Once);
}

// Names the two runs "gltf" and "glb" instead of 0 and 1 in the test output.
INSTANTIATE_TEST_SUITE_P(AnimFormats, AnimModelLoader, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "glb" : "gltf"; });

// The quad's four shared corners become six, because a flat normal belongs to a face and not to a
// corner. Colours have to follow their corners through that split.
TEST(AnimModelLoaderMesh, MissingNormalsGiveFlatFacesAndColoursCarryTheBaseColour) {
  TempDir dir("bt-anim");
  test::LogCapture logs;
  const ModelLoadResult r = loadModel(critter().write((dir / "c.gltf").string()));
  ASSERT_TRUE(r.ok()) << r.error();
  const MeshData& quad = r.model()->meshes[0].data;
  // Two triangles sharing an edge: each gets its own three corners.
  ASSERT_EQ(quad.vertices.size(), 6u);
  EXPECT_EQ(quad.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
  for (const Vertex& v : quad.vertices) EXPECT_NEAR(glm::distance(v.normal, glm::vec3(0, 1, 0)), 0.0f, 1e-6f);
  // Corners 3 to 5 come from source indices 0, 2 and 3. So corner 5 is the source's fourth vertex
  // at (1, 0, 0), and the alpha of 0.5 checked below must turn up there.
  EXPECT_EQ(quad.vertices[3].position, glm::vec3(0, 0, 0));
  EXPECT_EQ(quad.vertices[5].position, glm::vec3(1, 0, 0));
  // COLOR_0 (1, .5, .5, a) times base colour (.5, 1, 1, 1).
  EXPECT_EQ(quad.vertices[0].color, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
  EXPECT_EQ(quad.vertices[5].color, glm::vec4(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(r.model()->meshes[0].image, -1);
}

TEST(AnimModelLoaderMesh, ImagesCanBeSkipped) {
  TempDir dir("bt-anim");
  test::LogCapture logs;
  const ModelLoadResult r = loadModel(critter().write((dir / "c.gltf").string()), {.loadImages = false});
  ASSERT_TRUE(r.ok()) << r.error();
  // The image entry stays but holds no pixels, and the mesh that used it must drop its reference,
  // so that nothing points at an empty picture.
  EXPECT_EQ(r.model()->images.size(), 1u);
  EXPECT_TRUE(r.model()->images[0].rgba.empty());
  EXPECT_EQ(r.model()->meshes[1].image, -1);
}

TEST(AnimModelLoaderMesh, WorldMatricesFollowTheHierarchy) {
  TempDir dir("bt-anim");
  test::LogCapture logs;
  const ModelLoadResult r = loadModel(critter().write((dir / "c.gltf").string()));
  ASSERT_TRUE(r.ok()) << r.error();
  std::vector<glm::mat4> world;
  computeWorldMatrices(*r.model(), r.model()->restPose(), world);
  ASSERT_EQ(world.size(), 4u);
  // Column 3 of a world matrix is the node's position. The head is at 1 + 0.5 = 1.5 in y; the tail
  // adds its (0, 0, -1) to the body's (0, 1, 0).
  EXPECT_NEAR(glm::distance(glm::vec3(world[2][3]), glm::vec3(0, 1.5f, 0)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(glm::vec3(world[3][3]), glm::vec3(0, 1, -1)), 0.0f, 1e-6f);
}

TEST(AnimModelLoaderMesh, LoadedClipsDriveThePlayer) {
  TempDir dir("bt-anim");
  test::LogCapture logs;
  const ModelLoadResult r = loadModel(critter().write((dir / "c.gltf").string()));
  ASSERT_TRUE(r.ok()) << r.error();
  AnimationPlayer player(r.model());
  player.play("walk");
  // At 0.25 s the linear body move from y = 1 to y = 2 has covered a quarter, giving 1.25.
  player.update(0.25);
  EXPECT_NEAR(player.pose()[1].translation.y, 1.25f, 1e-5f);
  EXPECT_NEAR(glm::angle(player.pose()[2].rotation), 0.0f, 1e-4f);  // STEP: still the first key
  // Two steps of 0.25 add up to exactly 0.5 in binary floating point, so the STEP channel has
  // reached its second key and jumps to the full 90 degrees.
  player.update(0.25);
  EXPECT_NEAR(glm::degrees(glm::angle(player.pose()[2].rotation)), 90.0f, 1e-3f);
  // The file marks attack as a one-shot.
  EXPECT_EQ(player.state("attack")->wrapMode, WrapMode::Once);
  // Walk has no wrap mode in the file, and the player falls back to looping.
  EXPECT_EQ(player.state("walk")->wrapMode, WrapMode::Loop);
}

// A minimal valid document; the cases below break one thing each.
std::string gltfText(const std::string& body) { return R"({"asset":{"version":"2.0"})" + body + "}"; }

// 12 bytes (three floats) as a data URI.
const char* kBuffer12 = R"("buffers":[{"byteLength":12,"uri":"data:application/octet-stream;base64,AAAAAAAAAAAAAAAA"}])";

// One broken document and a piece of text its error has to contain. The label also becomes the
// file name.
struct BadCase {
  const char* label;
  std::string content;  // empty with missing = true: no file at all
  const char* fragment;
  // Tells a file that doesn't exist apart from one that exists with no content, as both have an
  // empty `content`.
  bool missing = false;
};

TEST(AnimModelLoaderErrors, BadFilesFailWithTheFileName) {
  TempDir dir("bt-anim");
  test::LogCapture logs;
  // One view over the whole 12-byte buffer, room for a single VEC3 of floats.
  const std::string views = R"("bufferViews":[{"buffer":0,"byteLength":12}])";
  // The cases break one reference or size each. For example, the accessor past its buffer asks for
  // four VEC3s, 4 x 12 = 48 bytes, from a view of 12. The truncated glb passes its length of 12
  // explicitly, because a plain C string would end at the first zero byte.
  const BadCase cases[] = {
      {"missing file", "", "cannot open", true},
      {"empty file", "", "empty file"},
      {"not json", "this is not a model {", "model '"},
      {"truncated glb", std::string("glTF\x02\0\0\0\xff\0\0\0", 12) + "xx", "model '"},
      {"child out of range", gltfText(R"(,"nodes":[{"children":[5]}])"), "child 5 does not exist"},
      {"two parents", gltfText(R"(,"nodes":[{"children":[2]},{"children":[2]},{}])"), "more than one parent"},
      {"cycle", gltfText(R"(,"nodes":[{"children":[1]},{"children":[0]}])"), "cycle"},
      {"mesh out of range", gltfText(R"(,"nodes":[{"mesh":3}])"), "mesh 3 does not exist"},
      {"accessor past its buffer",
       gltfText(std::string(",") + kBuffer12 + "," + views +
                R"(,"accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3"}],
                   "meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}])"),
       "past the end"},
      {"vertex index out of range",
       gltfText(R"(,"buffers":[{"byteLength":12,"uri":"data:application/octet-stream;base64,BQAFAAUAAAAAAAAA"}],
                   "bufferViews":[{"buffer":0,"byteLength":12},
                   {"buffer":0,"byteOffset":0,"byteLength":6}],
                   "accessors":[{"bufferView":0,"componentType":5126,"count":1,"type":"VEC3"},
                                {"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}],
                   "meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}])"),
       "vertex index 5 out of range"},
      {"animation with fewer values than keys",
       gltfText(std::string(",") + kBuffer12 + "," + views +
                R"(,"nodes":[{}],"accessors":[{"bufferView":0,"componentType":5126,"count":2,"type":"SCALAR"},
                                              {"bufferView":0,"componentType":5126,"count":1,"type":"VEC3"}],
                   "animations":[{"name":"bad","samplers":[{"input":0,"output":1}],
                                  "channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}]}])"),
       "clip 'bad' channel 0: 1 values for 2 keyframes"},
      {"channel node out of range",
       gltfText(std::string(",") + kBuffer12 + "," + views +
                R"(,"nodes":[{}],"accessors":[{"bufferView":0,"componentType":5126,"count":1,"type":"SCALAR"},
                                              {"bufferView":0,"componentType":5126,"count":1,"type":"VEC3"}],
                   "animations":[{"samplers":[{"input":0,"output":1}],
                                  "channels":[{"sampler":0,"target":{"node":4,"path":"translation"}}]}])"),
       "node 4 does not exist"},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.label) + ".gltf";
    std::string path = (dir / name).string();
    // "two parents" is written as two_parents.gltf. The error is searched for this final path, so
    // the replacement has to come before the write and the load.
    for (char& ch : path) {
      if (ch == ' ') ch = '_';
    }
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // loadModel opens it. Binary mode keeps the bytes unchanged.
    if (!c.missing) std::ofstream(path, std::ios::binary) << c.content;
    const ModelLoadResult r = loadModel(path);
    EXPECT_FALSE(r.ok()) << c.label;
    EXPECT_EQ(r.model(), nullptr) << c.label;
    EXPECT_NE(r.error().find(path), std::string::npos) << c.label << ": " << r.error();
    EXPECT_NE(r.error().find(c.fragment), std::string::npos) << c.label << ": " << r.error();
  }
}

TEST(AnimModelLoaderErrors, CorruptedAccessorsInAWrittenFileAreCaught) {
  TempDir dir("bt-anim");
  test::LogCapture logs;
  struct Mutation {
    const char* label;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*apply)(tinygltf::Model&);
    const char* fragment;
  };
  // The numbers refer to critter(): accessor 0 and view 0 hold the quad's positions, and materials
  // 0 and 1 are the ones that exist. Sampler 1 of clip 0 is the head turn, so cutting its output
  // to one value leaves two key times with a single rotation.
  const Mutation mutations[] = {
      {"count too large", [](tinygltf::Model& m) { m.accessors[0].count = 1000000; }, "past the end"},
      {"offset too large", [](tinygltf::Model& m) { m.accessors[0].byteOffset = 4096; }, "past the end"},
      {"view past buffer", [](tinygltf::Model& m) { m.bufferViews[0].byteLength = 1 << 20; }, "past the end"},
      {"wrong element type", [](tinygltf::Model& m) { m.accessors[0].type = TINYGLTF_TYPE_VEC2; }, "unexpected element type"},
      {"material out of range", [](tinygltf::Model& m) { m.meshes[0].primitives[0].material = 9; }, "material 9"},
      {"rotation key count", [](tinygltf::Model& m) { m.accessors[m.animations[0].samplers[1].output].count = 1; },
       "values for 2 keyframes"},
  };
  for (const auto& mu : mutations) {
    // A fresh critter for each round, so that the faults don't add up.
    GltfBuilder b = critter();
    mu.apply(b.model);
    // `mu` is a reference into the array, so subtracting the array's start gives its index and a
    // separate file per mutation.
    const std::string path = b.write((dir / ("m" + std::to_string(&mu - mutations) + ".gltf")).string());
    const ModelLoadResult r = loadModel(path);
    EXPECT_FALSE(r.ok()) << mu.label;
    EXPECT_NE(r.error().find(path), std::string::npos) << mu.label << ": " << r.error();
    EXPECT_NE(r.error().find(mu.fragment), std::string::npos) << mu.label << ": " << r.error();
  }
}

TEST(AnimModelCache, SharesLoadedModelsAndRemembersFailures) {
  TempDir dir("bt-anim");
  test::LogCapture logs;
  const std::string good = critter().write((dir / "c.gltf").string());
  const std::string bad = dir.writeText("bad.gltf", "nope").string();
  logs.expectError("bad.gltf");

  ModelCache cache;
  const ModelLoadResult a = cache.load(good);
  // The extra "./" spells the same file another way; both spellings have to lead to one cache
  // entry.
  const ModelLoadResult b = cache.load((dir / "./c.gltf").string());
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ(a.model(), b.model());

  EXPECT_FALSE(cache.load(bad).ok());
  EXPECT_FALSE(cache.load(bad).ok());
  // The second load of the bad file is answered from the remembered failure, so the error is
  // logged once, not twice.
  EXPECT_EQ(logs.count("bad.gltf"), 1);
  // One entry for the good file under both spellings and one for the failure.
  EXPECT_EQ(cache.size(), 2u);

  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  const ModelLoadResult c = cache.load(good);
  ASSERT_TRUE(c.ok());
  // `a` still holds the first model, so its address can't be reused and a different pointer proves
  // a real reload.
  EXPECT_NE(c.model(), a.model());
}

}  // namespace
}  // namespace bt

#include <random>
#include <thread>

namespace bt {
namespace {

// Four threads ask an empty cache for the same file, and all of them must end up with the same
// model object.
TEST(AnimModelCache, ConcurrentLoadsOfOneFileShareOneModel) {
  TempDir dir("bt-anim");
  test::LogCapture logs;
  const std::string path = critter().write((dir / "c.glb").string(), true);
  ModelCache cache;
  std::vector<std::shared_ptr<const ModelAsset>> got(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < got.size(); ++i) {
    // `i` is captured by value because the loop goes on changing it. Each thread writes to its own
    // slot of a vector that is already full size, so the results need no lock.
    threads.emplace_back([&, i] { got[i] = cache.load(path).model(); });
  }
  // The slots may be read after the joins, not before.
  for (auto& t : threads) t.join();
  ASSERT_NE(got[0], nullptr);
  for (const auto& m : got) EXPECT_EQ(m, got[0]);
}

// Gives an empty vector when the file can't be opened, which the caller checks for.
std::vector<std::uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Damaged copies of a good file (cut short, or with bytes overwritten) must come back as
// a result, never a crash; run under the sanitizers this also catches reads past buffers.
TEST(AnimModelLoaderErrors, DamagedBytesNeverCrash) {
  TempDir dir("bt-anim");
  test::LogCapture logs;
  for (bool binary : {false, true}) {
    const std::vector<std::uint8_t> good = readAll(critter().write((dir / (binary ? "c.glb" : "c.gltf")).string(), binary));
    ASSERT_FALSE(good.empty());
    int failures = 0;
    // Spreads at most 97 cuts over the file, starting with no bytes at all and stopping short of
    // the full length. A file of 970 bytes is cut every 11 bytes.
    for (std::size_t cut = 0; cut < good.size(); cut += 1 + good.size() / 97) {
      const ModelLoadResult r = loadModelFromMemory({good.data(), cut}, "cut", (dir / "").string());
      failures += !r.ok();
      if (!r.ok()) {
        EXPECT_NE(r.error().find("model 'cut'"), std::string::npos) << r.error();
      }
    }
    // Not every cut has to fail, but a run in which none did would mean the damage isn't noticed
    // at all.
    EXPECT_GT(failures, 0);
    // Fixed seeds make the damage the same on each run, so a failure can be repeated.
    std::mt19937 rng(binary ? 7 : 11);
    for (int round = 0; round < 300; ++round) {
      std::vector<std::uint8_t> bytes = good;
      for (int k = 0; k < 4; ++k) {
        // Up to four bytes change per round; the same position may be hit twice.
        bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
      }
      const ModelLoadResult r = loadModelFromMemory(bytes, "flipped", (dir / "").string());
      // Damage may land in values that still parse, so success is allowed, but then the four nodes
      // must be there.
      if (r.ok()) {
        EXPECT_EQ(r.model()->nodes.size(), 4u);
      }
    }
  }
}

}  // namespace
}  // namespace bt

namespace bt {
namespace {

TEST(AnimModelLoaderFiles, BuffersAndImagesBesideTheFile) {
  TempDir dir("bt-anim");
  test::LogCapture logs;
  GltfBuilder b = critter();
  // With a uri set and embedding turned off below, the writer puts the data into files of these
  // names beside the .gltf. GltfBuilder::write embeds both, so this test uses its own writer.
  b.model.buffers[0].uri = "critter.bin";
  b.model.images[0].uri = "skin.png";
  tinygltf::TinyGLTF writer;
  // This tinygltf only writes image files when its image writer is handed the file system.
  tinygltf::FsCallbacks fs{&tinygltf::FileExists, &tinygltf::ExpandFilePath, &tinygltf::ReadWholeFile,
                           &tinygltf::WriteWholeFile, nullptr};
  // The writer is given a pointer to `fs`, so `fs` has to live until the write is done.
  writer.SetImageWriter(&tinygltf::WriteImageData, &fs);
  const std::string path = (dir / "critter.gltf").string();
  ASSERT_TRUE(writer.WriteGltfSceneToFile(&b.model, path, false, false, true, false));
  ASSERT_TRUE(std::filesystem::exists((dir / "critter.bin").string()));
  ASSERT_TRUE(std::filesystem::exists((dir / "skin.png").string()));

  {
    const ModelLoadResult r = loadModel(path);
    ASSERT_TRUE(r.ok()) << r.error();
    // PNG is lossless, so the pixels must match exactly, alpha included.
    EXPECT_EQ(r.model()->images[0].rgba, kPixels);
    EXPECT_EQ(r.model()->meshes[1].image, 0);
  }

  // A lost texture only costs the texture; a lost buffer costs the model.
  std::filesystem::remove((dir / "skin.png").string());
  {
    const ModelLoadResult r = loadModel(path);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(r.model()->images[0].rgba.empty());
    // The mesh survives but no longer refers to an image, the same outcome as when images are
    // skipped on purpose.
    EXPECT_EQ(r.model()->meshes[1].image, -1);
    EXPECT_TRUE(logs.contains("critter.gltf", LogLevel::Warning));
  }
  std::filesystem::remove((dir / "critter.bin").string());
  const ModelLoadResult r = loadModel(path);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error().find(path), std::string::npos) << r.error();
}

}  // namespace
}  // namespace bt
