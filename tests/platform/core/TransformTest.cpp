/*
 * Checks transform arithmetic on objects in a fresh world: conversion between local and world
 * space, aiming and orbiting, and Euler angle conversion. The expected values follow from +Z being
 * forward and from a 90 degree turn about Y carrying +Z to +X. Comparisons allow a small rounding
 * error.
 */
#include "Recorder.h"

namespace bt::test {
namespace {

struct TransformTest : WorldFixture {
  TransformTest() { makeWorld(); }
};

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TransformTest, WorldAndLocalFollowTheParent) {
  auto& p = world->createObject("p");
  auto& c = world->createObject("c", &p.transform());
  p.transform().setPosition({10, 0, 0});
  p.transform().setEulerAngles({0, 90, 0});
  c.transform().setLocalPosition({0, 0, 1});
  expectNear(c.transform().position(), {11, 0, 0});  // +Z turned 90 degrees about Y is +X
  expectNear(c.transform().forward(), {1, 0, 0});
  c.transform().setPosition({10, 0, -2});
  // The child is 2 units from the parent along world -Z. The parent's turn carries its own +X to
  // world -Z, so the local offset is (2, 0, 0).
  expectNear(c.transform().localPosition(), {2, 0, 0});
  expectNear(p.transform().inverseTransformPoint({10, 0, -2}), {2, 0, 0});
  expectNear(p.transform().transformDirection({0, 0, 1}), {1, 0, 0});
  // Reparenting keeps the world pose.
  c.transform().setParent(nullptr);
  expectNear(c.transform().position(), {10, 0, -2});
}

TEST_F(TransformTest, LookAtAndRotateAround) {
  auto& o = world->createObject("o");
  o.transform().setPosition({0, 0, 0});
  o.transform().lookAt(Vec3{-5, 0, 0});
  expectNear(o.transform().forward(), {-1, 0, 0});
  o.transform().setPosition({1, 0, 0});
  o.transform().setRotation(Quat(1, 0, 0, 0));
  o.transform().rotateAround({0, 0, 0}, kUp, 90.0f);
  expectNear(o.transform().position(), {0, 0, -1});
  expectNear(o.transform().forward(), {1, 0, 0});
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
  const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {-45, 170, 5}, {80, -90, 0}, {0, 180, 0}};
  for (const Vec3& e : cases) {
    const Quat q = quatFromEulerDegrees(e);
    const Quat back = quatFromEulerDegrees(eulerDegreesFromQuat(q));
    // Compares rotations and not angles, since different Euler triples can describe the same turn.
    // A quaternion and its negative are also the same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
  }
}

}  // namespace
}  // namespace bt::test
