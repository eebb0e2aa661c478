/*
 * Gives engine tests a component that writes its lifecycle calls to one global journal, and a
 * fixture that owns the type registry, a scratch directory and the world. A test calls makeWorld,
 * adds recorders, steps frames and reads the journal.
 */
#pragma once
// A recording component and a small world fixture for engine tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace bt::test {

// Every lifecycle call, as "<name>.<call>", in order.
inline std::vector<std::string>& journal() {
  // One list for the whole process, so it outlives each test; the fixture's constructor empties
  // it.
  static std::vector<std::string> j;
  return j;
}

class Recorder : public Component {
 public:
  std::string label = "r";
  int calls = 0;
  int ints = 0;

  void Ping() { journal().push_back(label + ".Ping"); ++calls; }
  // With the default label, Add(3) appends "r.Add3" and raises ints by 3; calls counts Ping alone.
  void Add(int n) { ints += n; journal().push_back(label + ".Add" + std::to_string(n)); }

  static void reflect(Reflector<Recorder>& r) {
    r.field("label", &Recorder::label).op("Ping", &Recorder::Ping).op("Add", &Recorder::Add);
  }

 protected:
  void awake() override { journal().push_back(label + ".awake"); }
  void onEnable() override { journal().push_back(label + ".enable"); }
  void start() override { journal().push_back(label + ".start"); }
  void update() override { journal().push_back(label + ".update"); }
  void lateUpdate() override { journal().push_back(label + ".late"); }
  void onDisable() override { journal().push_back(label + ".disable"); }
  void onDestroy() override { journal().push_back(label + ".destroy"); }
};

// Has no per-frame step: must not be visited.
class Quiet : public Component {};

struct WorldFixture : ::testing::Test {
  TypeRegistry types;
  TempDir scratch{"bt-core"};
  std::filesystem::path dir = scratch.path();
  std::unique_ptr<World> world;
  LogCapture logs;

  WorldFixture() {
    types.add<Recorder>("Recorder");
    types.add<Quiet>("Quiet");
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "prefabs");
    journal().clear();
  }
  // Members die in reverse order, which would end logs before world. Resetting here lets the world
  // shut down while everything else still exists.
  ~WorldFixture() override { world.reset(); }
  // world is null until this runs, so it must come before frames or addRecorder.
  void makeWorld() { world = std::make_unique<World>(WorldSettings{dir, &types}); }
  void write(const std::string& rel, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk when write
    // returns.
    std::ofstream(dir / rel) << text;
  }
  void frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) world->step(dt);
  }
  Recorder& addRecorder(GameObject& o, const std::string& label) {
    // Label first, so that awake records it: build inactive, then switch on.
    const bool was = o.activeSelf();
    o.setActive(false);
    auto& r = o.addComponent<Recorder>();
    r.label = label;
    // Restores the earlier state: an object that was off stays off, and its recorder's awake
    // waits.
    o.setActive(was);
    return r;
  }
};

}  // namespace bt::test
