#pragma once
// A test suite whose tests share one mesh, baked once from Scene with small tiles.

#include <gtest/gtest.h>

#include <memory>

#include "NavTestScenes.h"
#include "platform/nav/NavMesh.h"

namespace bt::test {

template <NavGeometry (*Scene)()>
class BakedMeshTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { mesh_ = NavMesh::bake(Scene(), smallTiles()); }
  static void TearDownTestSuite() { mesh_.reset(); }
  void SetUp() override { ASSERT_NE(mesh_, nullptr); }

  static const NavMesh& mesh() { return *mesh_; }

 private:
  static inline std::unique_ptr<NavMesh> mesh_;
};

}  // namespace bt::test
