#pragma once
// Builds scene objects from scene and prefab files.
//
// Everything is built into a staging set that the world does not see yet; only
// when the whole file has been read, every field set and every reference
// resolved does the world take the objects over. On the first error the staging
// set is thrown away (no lifecycle call ran) and the error names the file, the
// object and the field.
//
// File format (JSON):
//   scene:  { "objects": [ OBJECT, ... ] }
//   prefab: { "root": OBJECT }
//   OBJECT: { "id": "gm", "name": "GameManager", "active": true, "tag": "Player",
//             "position": [x,y,z], "rotation": [ex,ey,ez], "scale": [x,y,z],
//             "survive": false,
//             "components": [ { "type": "GameManager", "id": "gmc", "enabled": true,
//                               "fields": { "ID": 0, "Player": "player" } } ],
//             "children": [ OBJECT, ... ] }
//   A prefab instance: { "prefab": "prefabs/rock.json", ...the keys above as overrides }.
//   Ids are local to their file (a prefab's ids to each of its instances).

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/FieldCodec.h"

namespace bt {

class World;
class GameObject;
class Transform;

struct Blueprint {
  std::string file;  // for messages
  nlohmann::json root;
};

struct ParsedBlueprint {
  std::shared_ptr<const Blueprint> blueprint;
  std::string error;
};
// Parses JSON text; a syntax error names the file, line and column.
ParsedBlueprint parseBlueprint(const std::string& text, const std::string& file);
ParsedBlueprint readBlueprintFile(const std::filesystem::path& path, const std::string& label);

struct StagedObjects {
  std::vector<std::shared_ptr<GameObject>> objects;  // creation order
  GameObject* root = nullptr;                        // prefabs only
  std::string error;                                 // empty on success
  bool ok() const { return error.empty(); }
};

// Stages a whole scene ("objects").
StagedObjects stageScene(World& world, const Blueprint& scene);
// Stages one prefab instance under `parent` (may be null).
StagedObjects stagePrefab(World& world, const Blueprint& prefab, Transform* parent);

}  // namespace bt
