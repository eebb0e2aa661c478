// The minimap's marks are told apart by shape, not by colour alone: each kind
// of mark in the game scene has a picture of its own, and the pictures, drawn
// at their size on the map's green and seen as a deuteranope or a protanope
// sees them (the Machado, Oliveira and Fernandes simulation at full
// severity), still differ in outline and in the light and dark inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/render/ImageFile.h"

namespace bt {
namespace {

std::filesystem::path assets() {
  const char* a = std::getenv("BT_ASSET_DIR");
  return a ? a : BT_TEST_ASSET_DIR;
}

struct Mark {
  std::string sprite;
  float size = 0.0f;  // canvas units on the map
};

// Every MapMarker in the scene, by what it follows: a tag (with the part of the name it looks for), or
// "follow:<id>".
void collectMarks(const nlohmann::json& o, std::map<std::string, std::vector<Mark>>& out) {
  if (o.contains("components")) {
    const nlohmann::json* marker = nullptr;
    Mark m;
    for (const auto& c : o["components"]) {
      if (c["type"] == "MapMarker") marker = &c;
      if (c["type"] == "Image" && c["fields"].contains("sprite")) m.sprite = c["fields"]["sprite"];
      if (c["type"] == "RectTransform") m.size = c["fields"]["sizeDelta"][0].get<float>();
    }
    if (marker) {
      const auto& f = (*marker)["fields"];
      std::string kind = f.contains("followTag") ? f["followTag"].get<std::string>()
                                                 : "follow:" + f["follow"].get<std::string>();
      if (f.contains("nameHas")) kind += "/" + f["nameHas"].get<std::string>();
      out[kind].push_back(m);
    }
  }
  if (o.contains("children")) {
    for (const auto& c : o["children"]) collectMarks(c, out);
  }
}

std::map<std::string, std::vector<Mark>> sceneMarks() {
  std::ifstream in(assets() / "scenes" / "MainScene.json");
  const auto scene = nlohmann::json::parse(in);
  std::map<std::string, std::vector<Mark>> marks;
  for (const auto& o : scene["objects"]) collectMarks(o, marks);
  return marks;
}

constexpr int kCell = 24;  // pixels: the largest mark as the 1280 x 720 map draws it

float toLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// The marks of one kind drawn in order (the player's dot, then its arrow) on the map's green, linear RGB.
std::vector<glm::vec3> drawCell(const std::vector<Mark>& marks) {
  const glm::vec3 ground(toLinear(0.24f), toLinear(0.40f), toLinear(0.20f));
  std::vector<glm::vec3> cell(kCell * kCell, ground);
  for (const Mark& m : marks) {
    const auto picture = loadImageFile((assets() / "ui" / (m.sprite + ".png")).string());
    if (!picture) {
      ADD_FAILURE() << "no picture " << m.sprite;
      continue;
    }
    const float side = std::min(m.size, float(kCell));
    const float origin = (float(kCell) - side) * 0.5f;
    for (int y = 0; y < kCell; ++y) {
      for (int x = 0; x < kCell; ++x) {
        // Box-filtered: the mean of the picture's pixels under this screen pixel.
        glm::vec4 sum(0.0f);
        int n = 0;
        for (int sy = 0; sy < picture->height; ++sy) {
          const float py = origin + (float(sy) + 0.5f) * side / float(picture->height);
          if (py < float(y) || py >= float(y + 1)) continue;
          for (int sx = 0; sx < picture->width; ++sx) {
            const float px = origin + (float(sx) + 0.5f) * side / float(picture->width);
            if (px < float(x) || px >= float(x + 1)) continue;
            const std::uint8_t* p = &picture->rgba[std::size_t(sy * picture->width + sx) * 4];
            const float a = float(p[3]) / 255.0f;
            sum += glm::vec4(glm::vec3(toLinear(p[0] / 255.0f), toLinear(p[1] / 255.0f), toLinear(p[2] / 255.0f)) * a,
                             a);
            ++n;
          }
        }
        if (n == 0) continue;
        sum /= float(n);
        glm::vec3& c = cell[std::size_t(y * kCell + x)];
        c = glm::vec3(sum) + c * (1.0f - sum.a);
      }
    }
  }
  return cell;
}

// Linear RGB as a person without one kind of cone sees it (Machado et al. 2009, severity 1).
const glm::mat3 kProtanopia = glm::transpose(glm::mat3(0.152286f, 1.052583f, -0.204868f, 0.114503f, 0.786281f,
                                                       0.099216f, -0.003882f, -0.048116f, 1.051998f));
const glm::mat3 kDeuteranopia = glm::transpose(glm::mat3(0.367322f, 0.860646f, -0.227968f, 0.280085f, 0.672501f,
                                                         0.047413f, -0.011820f, 0.042940f, 0.968881f));

std::vector<float> lightness(const std::vector<glm::vec3>& cell, const glm::mat3& vision) {
  std::vector<float> out;
  for (const glm::vec3& c : cell) {
    const glm::vec3 seen = glm::clamp(vision * c, 0.0f, 1.0f);
    out.push_back(std::cbrt(glm::dot(seen, glm::vec3(0.2126f, 0.7152f, 0.0722f))));  // about perceptual
  }
  return out;
}

TEST(MarkShapes, EachKindOfMarkHasAPictureOfItsOwn) {
  const auto marks = sceneMarks();
  const std::vector<std::string> kinds = {"Ally", "Enemy", "Enemy/chicken", "Checkpoint", "follow:player"};
  std::map<std::string, std::string> ownerOf;
  for (const std::string& kind : kinds) {
    ASSERT_TRUE(marks.contains(kind)) << "no mark follows " << kind;
    for (const Mark& m : marks.at(kind)) {
      if (m.sprite.starts_with("map_arrow")) continue;  // the heading pointer rides on the player's dot
      const auto [it, fresh] = ownerOf.emplace(m.sprite, kind);
      EXPECT_TRUE(fresh || it->second == kind) << m.sprite << " marks both " << it->second << " and " << kind;
    }
  }
}

TEST(MarkShapes, EveryPairStaysApartThroughDeuteranopiaAndProtanopia) {
  const auto marks = sceneMarks();
  std::map<std::string, std::vector<glm::vec3>> cells;
  for (const char* kind : {"Ally", "Enemy", "Enemy/chicken", "Checkpoint", "follow:player"}) {
    std::vector<Mark> one;
    for (const Mark& m : marks.at(kind)) {
      if (one.empty() || kind == std::string("follow:player")) one.push_back(m);
    }
    cells[kind] = drawCell(one);
  }
  for (const auto& [name, vision] : {std::pair{"deuteranopia", kDeuteranopia}, {"protanopia", kProtanopia}}) {
    for (auto a = cells.begin(); a != cells.end(); ++a) {
      for (auto b = std::next(a); b != cells.end(); ++b) {
        SCOPED_TRACE(std::string(name) + ": " + a->first + " against " + b->first);
        const auto la = lightness(a->second, vision), lb = lightness(b->second, vision);
        // Pixels where one is clearly lighter or darker than the other: the outline and the inner marks.
        int differ = 0;
        for (std::size_t i = 0; i < la.size(); ++i) differ += std::abs(la[i] - lb[i]) > 0.12f;
        EXPECT_GT(float(differ) / float(la.size()), 0.12f);
      }
    }
  }
}

}  // namespace
}  // namespace bt
