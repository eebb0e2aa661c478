/*
 * Turns one frame's snapshot into a JSON object and appends it to a file as a single line. A
 * caller asks due() whether a frame is wanted and, if so, hands a filled TraceLine to write(),
 * which serialises it with traceJson(). Only write() updates the remembered scene and first-line
 * flag, so due() keeps answering true for a new scene until a line for it is written.
 */
#include "app/Trace.h"

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"

namespace bt {

namespace {
nlohmann::json rectJson(const std::array<float, 4>& r) { return nlohmann::json::array({r[0], r[1], r[2], r[3]}); }
}  // namespace

std::string traceJson(const TraceLine& line) {
  nlohmann::json j;
  j["t"] = line.t;
  j["scene"] = line.scene;
  // Both branches are wrapped as json because the conditional needs one common type; an absent
  // value keeps its key and is written as null.
  j["level"] = line.level ? nlohmann::json(*line.level) : nlohmann::json(nullptr);
  j["player"] = line.player ? nlohmann::json::array({line.player->x, line.player->y, line.player->z})
                            : nlohmann::json(nullptr);
  if (line.viewProj) {
    auto m = nlohmann::json::array();
    for (int c = 0; c < 4; ++c) {
      // glm indexes the column first, so element [c][r] lands at 4 * c + r: [3][0] becomes entry
      // 12.
      for (int r = 0; r < 4; ++r) m.push_back((*line.viewProj)[c][r]);
    }
    j["viewProj"] = std::move(m);
  } else {
    j["viewProj"] = nullptr;
  }
  j["viewport"] = nlohmann::json::array({line.viewport.x, line.viewport.y});
  j["pointerCaptured"] = line.pointerCaptured;
  j["inputGated"] = line.inputGated;
  auto panels = nlohmann::json::array();
  for (const TracePanel& p : line.panels) {
    auto buttons = nlohmann::json::array();
    for (const TraceRect& b : p.buttons) buttons.push_back({{"name", b.name}, {"rect", rectJson(b.rect)}});
    panels.push_back({{"name", p.name}, {"rect", rectJson(p.rect)}, {"buttons", std::move(buttons)}});
  }
  j["panels"] = std::move(panels);
  auto controls = nlohmann::json::array();
  for (const TraceControl& c : line.controls) {
    controls.push_back({{"name", c.name}, {"rect", rectJson(c.rect)}, {"canvas", c.canvas}, {"covered", c.covered},
                        {"interactable", c.interactable}});
  }
  j["controls"] = std::move(controls);
  auto ads = nlohmann::json::array();
  for (const TraceRect& a : line.ads) ads.push_back({{"name", a.name}, {"rect", rectJson(a.rect)}});
  j["ads"] = std::move(ads);
  j["touchControls"] = line.touchControls;
  j["playerVisible"] = line.playerVisible ? nlohmann::json(*line.playerVisible) : nlohmann::json(nullptr);
  j["captions"] = line.captions;
  if (line.objectives) {
    auto objectives = nlohmann::json::array();
    for (const TraceObjective& o : *line.objectives) objectives.push_back({{"name", o.name}, {"done", o.done}});
    j["objectives"] = std::move(objectives);
  } else {
    j["objectives"] = nullptr;
  }
  auto family = nlohmann::json::array();
  for (const TraceFamilyMember& m : line.family) {
    family.push_back({{"name", m.name}, {"stage", m.stage}, {"health", nlohmann::json::array({m.health, m.maxHealth})}});
  }
  j["family"] = std::move(family);
  // The jungle's time of day and weather.
  j["clock"] = line.clock ? nlohmann::json(*line.clock) : nlohmann::json(nullptr);
  j["weather"] = line.weather ? nlohmann::json(*line.weather) : nlohmann::json(nullptr);
  // Without an indent, dump() adds no line breaks and escapes those inside strings, which keeps
  // each object on one line. It throws on a string that is not valid UTF-8.
  return j.dump();
}

std::unique_ptr<TraceWriter> TraceWriter::open(const std::filesystem::path& file) {
  auto w = std::unique_ptr<TraceWriter>(new TraceWriter());
  w->out_.open(file, std::ios::out | std::ios::trunc);
  if (!w->out_) {
    log::error("trace: can't write " + file.string());
    return nullptr;
  }
  return w;
}

bool TraceWriter::due(long frame, const std::string& scene) const {
  // The beat follows the frame number, not the last line written: with kEvery at 15, a scene first
  // written at frame 22 is written again at 30.
  return !wroteAny_ || scene != lastScene_ || frame % kEvery == 0;
}

void TraceWriter::write(long frame, const TraceLine& line) {
  (void)frame;
  out_ << traceJson(line) << '\n';
  // A crash or a kill must not take the last lines with it.
  out_.flush();
  lastScene_ = line.scene;
  wroteAny_ = true;
}

}  // namespace bt
