#pragma once
// A template field: a prefab file that components copy into the world
// (footprints, death bodies). In scene data it is the prefab's path.

#include <memory>
#include <string>

#include "platform/core/FieldCodec.h"
#include "platform/core/SceneLoader.h"

namespace bt {

struct Prefab {
  std::string path;
  std::shared_ptr<const Blueprint> blueprint;

  explicit operator bool() const { return blueprint != nullptr; }

  static FieldError fromScene(const nlohmann::json& v, Prefab& out, FieldReadContext& ctx);
};

}  // namespace bt
