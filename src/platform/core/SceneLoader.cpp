/*
 * Turns JSON text into blueprints, and blueprints into scene objects ready to hand to a world.
 * Parsing keeps the document as a JSON tree and reports a failure by line and column. A Stager
 * then walks that tree depth first: it creates an object, applies its keys and components and
 * descends into its children, while a "prefab" key makes it walk the prefab's tree instead of
 * creating the object itself. Ids are collected in scopes and references are queued, since a field
 * may name an object that comes later. The last step resolves that queue and releases the objects
 * only if the walk and the resolving both succeeded.
 */
#include "platform/core/SceneLoader.h"

#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/World.h"

namespace bt {
namespace {

using nlohmann::json;

// Counts prefabs inside prefabs, not children below parents. A scene starts at depth 0, so a chain
// of 16 prefabs loads and the 17th is refused; stagePrefab starts at 1 because its own prefab is
// the first link. Without the limit a prefab that contains itself would recurse until the stack
// ran out.
constexpr int kMaxPrefabDepth = 16;

// Ids of one scene or one prefab instance. The component is null when the id names an object, so
// objects and components share one set of names.
struct Scope {
  std::map<std::string, std::pair<GameObject*, Component*>, std::less<>> ids;
};

// A reference waiting for resolve(). It keeps the scope in which its field was read, because the
// stager may be in another scope by the time the id is looked up.
struct Deferred {
  Scope* scope;
  std::string id;
  FieldReadContext::Assign assign;
  std::string where;  // "<file>: object '<path>': field '<Type.field>'"
};

class Stager final : public FieldReadContext {
 public:
  explicit Stager(World& world) : world_(world) {}

  // Reports no error for an id that is not known yet; resolve() finds that out. `where_` is copied
  // because applyComponents clears it after each field.
  FieldError deferReference(const std::string& id, Assign assign) override {
    deferred_.push_back({scope_, id, std::move(assign), where_});
    return std::nullopt;
  }
  World& world() override { return world_; }
  const TypeRegistry& types() const override { return world_.types(); }

  // Returns false with error_ set.
  bool stageObject(const json& j, Transform* parent, const std::string& file, const std::string& parentPath,
                   int depth, GameObject** out);
  // The same, with any error of the JSON library turned into the loader's own
  // error for the object and field being read when it came.
  bool stageGuarded(const json& j, Transform* parent, const std::string& file, int depth, GameObject** out) {
    try {
      return stageObject(j, parent, file, "", depth, out);
    } catch (const json::exception& e) {
      // `where_` is filled in just for the reading of a component field. Outside that, the message
      // falls back to the object started last.
      error = (where_.empty() ? file + ": object '" + (current_.empty() ? std::string("?") : current_) + "'" : where_) +
              ": " + e.what();
      return false;
    }
  }
  bool resolve();

  // Parents come before their children. These shared pointers keep the objects alive while scopes
  // and parent links refer to them by raw pointer.
  std::vector<std::shared_ptr<GameObject>> created;
  std::string error;

 private:
  bool fail(const std::string& file, const std::string& path, const std::string& message) {
    error = file + ": object '" + path + "': " + message;
    return false;
  }
  bool applyTransformKeys(const json& j, GameObject& o, const std::string& file, const std::string& path);
  bool applyComponents(const json& list, GameObject& o, bool isOverride, const std::string& file,
                       const std::string& path);

  World& world_;
  Scope* scope_ = nullptr;
  std::vector<std::unique_ptr<Scope>> scopes_;
  std::vector<Deferred> deferred_;
  std::string where_;
  std::string current_;  // path of the object being staged
  friend StagedObjects bt::stageScene(World&, const Blueprint&);
  friend StagedObjects bt::stagePrefab(World&, const Blueprint&, Transform*);

 public:
  // Scopes live on the heap until the stager goes, so raw pointers to them stay valid while the
  // vector grows.
  Scope* newScope() {
    scopes_.push_back(std::make_unique<Scope>());
    return scopes_.back().get();
  }
  void setScope(Scope* s) { scope_ = s; }
  Scope* scope() const { return scope_; }
};

// A key missing from these lists is an error, so a misspelt key is reported and not ignored. A new
// key must be added here as well as to the code that reads it.
const char* const kObjectKeys[] = {"id", "name", "active", "tag", "position", "rotation",
                                   "scale", "survive", "components", "children", "prefab"};
const char* const kComponentKeys[] = {"type", "id", "enabled", "fields"};

template <std::size_t N>
bool knownKey(const std::string& k, const char* const (&keys)[N]) {
  for (const char* key : keys) {
    if (k == key) return true;
  }
  return false;
}

// Touches only the keys that are present. A new object thus keeps its defaults, and a prefab
// instance keeps the prefab's values: one that gives just "position" moves without losing its
// scale or tag.
bool Stager::applyTransformKeys(const json& j, GameObject& o, const std::string& file, const std::string& path) {
  if (j.contains("name")) {
    if (!j["name"].is_string()) return fail(file, path, "field 'name': expected a text");
    o.setName(j["name"].get<std::string>());
  }
  if (j.contains("tag")) {
    if (!j["tag"].is_string()) return fail(file, path, "field 'tag': expected a text");
    o.setTag(j["tag"].get<std::string>());
  }
  if (j.contains("active")) {
    if (!j["active"].is_boolean()) return fail(file, path, "field 'active': expected a bool");
    detail::StagingAccess::setActiveSelf(o, j["active"].get<bool>());
  }
  if (j.contains("survive")) {
    if (!j["survive"].is_boolean()) return fail(file, path, "field 'survive': expected a bool");
    detail::StagingAccess::setSurvives(o, j["survive"].get<bool>());
  }
  if (j.contains("position")) {
    Vec3 p;
    if (auto e = FieldCodec<Vec3>::read(j["position"], p, *this)) return fail(file, path, "field 'position': " + *e);
    o.transform().setLocalPosition(p);
  }
  if (j.contains("rotation")) {
    Quat q;
    if (auto e = FieldCodec<Quat>::read(j["rotation"], q, *this)) return fail(file, path, "field 'rotation': " + *e);
    o.transform().setLocalRotation(q);
  }
  if (j.contains("scale")) {
    Vec3 s;
    // A single number means uniform scale: 2 becomes (2, 2, 2).
    if (j["scale"].is_number()) {
      float uniform = 1.0f;
      if (auto e = detail::readNumber(j["scale"], uniform)) return fail(file, path, "field 'scale': " + *e);
      s = Vec3(uniform);
    } else if (auto e = FieldCodec<Vec3>::read(j["scale"], s, *this)) {
      return fail(file, path, "field 'scale': " + *e);
    }
    o.transform().setLocalScale(s);
  }
  return true;
}

// Attaches the listed components or, with `isOverride`, edits those the object already has.
// `scope_` must be the scope of the file that holds `list`, as component ids are registered there.
// A failure may leave earlier entries applied, which does no harm because finish() drops the whole
// set.
bool Stager::applyComponents(const json& list, GameObject& o, bool isOverride, const std::string& file,
                             const std::string& path) {
  if (!list.is_array()) return fail(file, path, "field 'components': expected an array");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& cj = list[i];
    const std::string at = "components[" + std::to_string(i) + "]";
    if (!cj.is_object()) return fail(file, path, "field '" + at + "': expected an object");
    for (auto it = cj.begin(); it != cj.end(); ++it) {
      if (!knownKey(it.key(), kComponentKeys)) return fail(file, path, "field '" + at + "." + it.key() + "': unknown key");
    }
    if (!cj.contains("type") || !cj["type"].is_string()) {
      return fail(file, path, "field '" + at + ".type': expected a component type name");
    }
    const std::string typeName = cj["type"].get<std::string>();
    const TypeInfo* info = world_.types().find(typeName);
    if (!info) return fail(file, path, "field '" + at + ".type': unknown component type '" + typeName + "'");
    Component* c = nullptr;
    if (isOverride) {
      // Takes the first component with the same type info. Two override entries of one type
      // therefore edit the same component, while without `isOverride` they attach two.
      for (const auto& existing : o.components()) {
        if (existing->typeInfo() == info) {
          c = existing.get();
          break;
        }
      }
    }
    if (!c) {
      // An override whose type the prefab lacks also gets here, and adds the component.
      if (!info->create) return fail(file, path, "field '" + at + ".type': type '" + typeName + "' can't be created");
      c = &detail::StagingAccess::attach(o, info->create(), info);
    }
    if (cj.contains("enabled")) {
      if (!cj["enabled"].is_boolean()) return fail(file, path, "field '" + typeName + ".enabled': expected a bool");
      detail::StagingAccess::setEnabled(*c, cj["enabled"].get<bool>());
    }
    if (cj.contains("id")) {
      if (!cj["id"].is_string()) return fail(file, path, "field '" + at + ".id': expected a text");
      auto [it, inserted] = scope_->ids.emplace(cj["id"].get<std::string>(), std::make_pair(&o, c));
      if (!inserted) return fail(file, path, "field '" + at + ".id': duplicate id '" + it->first + "'");
    }
    if (cj.contains("fields")) {
      const json& fields = cj["fields"];
      if (!fields.is_object()) return fail(file, path, "field '" + typeName + ".fields': expected an object");
      for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldInfo* f = info->field(it.key());
        const std::string fieldName = typeName + "." + it.key();
        if (!f) return fail(file, path, "field '" + fieldName + "': unknown field");
        // Set before the read because a codec may call deferReference, which copies it. It is
        // cleared after a successful read so that a later JSON error is not blamed on this field.
        where_ = file + ": object '" + path + "': field '" + fieldName + "'";
        // The type info belongs to the most-derived type, so its fields see that object.
        FieldError e;
        try {
          e = f->read(dynamic_cast<void*>(c), it.value(), *this);
        } catch (const json::exception& x) {
          // A codec asked the JSON library for something the value is not.
          e = std::string("cannot read the value: ") + x.what();
        }
        if (e) return fail(file, path, "field '" + fieldName + "': " + *e);
        where_.clear();
      }
    }
  }
  return true;
}

// Stages one object with its subtree. For a "prefab" key, `out` receives the prefab's own root, so
// an instance adds no wrapper object. The object must exist before its keys and components are
// applied, and before its children, which need it as their parent.
bool Stager::stageObject(const json& j, Transform* parent, const std::string& file, const std::string& parentPath,
                         int depth, GameObject** out) {
  // Worked out before the checks, so that even an error about an unknown key can name the object.
  const std::string guessName = j.is_object() && j.contains("name") && j["name"].is_string()
                                    ? j["name"].get<std::string>()
                                    : std::string("?");
  const std::string path = parentPath.empty() ? guessName : parentPath + "/" + guessName;
  current_ = path;
  where_.clear();
  if (!j.is_object()) return fail(file, path, "expected an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!knownKey(it.key(), kObjectKeys)) return fail(file, path, "field '" + it.key() + "': unknown key");
  }

  GameObject* object = nullptr;
  Scope* outer = scope_;
  if (j.contains("prefab")) {
    if (!j["prefab"].is_string()) return fail(file, path, "field 'prefab': expected a prefab path");
    if (depth >= kMaxPrefabDepth) return fail(file, path, "field 'prefab': prefabs nest too deeply (a cycle?)");
    const std::string prefabPath = j["prefab"].get<std::string>();
    std::string why;
    auto bp = world_.prefab(prefabPath, why);
    if (!bp) return fail(file, path, "field 'prefab': cannot load prefab '" + prefabPath + "': " + why);
    if (!bp->root.contains("root")) return fail(bp->file, path, "field 'root': missing");
    // A fresh scope lets two instances of one prefab both contain the id "door" without a clash.
    // The outer scope is back before the overrides run, so ids and references written there belong
    // to the instancing file and do not reach the prefab's inner ids.
    scope_ = newScope();
    const bool ok = stageObject(bp->root["root"], parent, bp->file, parentPath, depth + 1, &object);
    scope_ = outer;
    if (!ok) return false;
    if (!applyTransformKeys(j, *object, file, path)) return false;
    if (j.contains("components") && !applyComponents(j["components"], *object, true, file, path)) return false;
  } else {
    auto created_ = std::make_shared<GameObject>(world_, guessName == "?" ? std::string("Object") : guessName);
    // Recorded before the steps that can fail, so that finish() can unparent it.
    created.push_back(created_);
    object = created_.get();
    if (parent) object->transform().setParent(parent, false);
    if (!applyTransformKeys(j, *object, file, path)) return false;
    if (j.contains("components") && !applyComponents(j["components"], *object, false, file, path)) return false;
  }
  // A prefab root may carry one id in its own file and another here; they sit in different scopes
  // and lead to the same object.
  if (j.contains("id")) {
    if (!j["id"].is_string()) return fail(file, path, "field 'id': expected a text");
    auto [it, inserted] = scope_->ids.emplace(j["id"].get<std::string>(), std::make_pair(object, nullptr));
    if (!inserted) return fail(file, path, "field 'id': duplicate id '" + it->first + "'");
  }
  if (j.contains("children")) {
    const json& children = j["children"];
    if (!children.is_array()) return fail(file, path, "field 'children': expected an array");
    for (const json& child : children) {
      // `depth` is passed on unchanged, so ordinary nesting does not use up the prefab limit.
      // Children given on an instance come after the prefab's own.
      if (!stageObject(child, &object->transform(), file, path, depth, nullptr)) return false;
    }
  }
  if (out) *out = object;
  return true;
}

// Has to run after the whole walk, when the scopes are complete; otherwise the first object could
// not refer to the last. `assign` receives the object and the component, null for an object's id,
// and may still refuse them with an error.
bool Stager::resolve() {
  for (std::size_t i = 0; i < deferred_.size(); ++i) {
    const Deferred& d = deferred_[i];
    auto it = d.scope->ids.find(d.id);
    if (it == d.scope->ids.end()) {
      error = d.where + ": no object or component with id '" + d.id + "'";
      return false;
    }
    if (auto e = d.assign(it->second.first, it->second.second)) {
      error = d.where + ": " + *e;
      return false;
    }
  }
  return true;
}

}  // namespace

namespace {

// Builds the document like the library's own parser, and remembers where a
// failure came (byte, object, field) instead of throwing: a number too large
// for a double is no syntax error, but it must be reported as cleanly.
class TrackingParser : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  // With false, the base class signals errors by its return value and does not throw.
  explicit TrackingParser(json& root) : json_sax_dom_parser(root, false) {}

  // One frame per open JSON object; arrays add none. sax_parse works on the parser's concrete
  // type, so these methods are called although they only hide the base's.
  bool start_object(std::size_t n) {
    frames_.push_back({});
    return json_sax_dom_parser::start_object(n);
  }
  bool end_object() {
    if (!frames_.empty()) frames_.pop_back();
    return json_sax_dom_parser::end_object();
  }
  bool key(json::string_t& k) {
    if (!frames_.empty()) frames_.back().key = k;
    return json_sax_dom_parser::key(k);
  }
  bool string(json::string_t& v) {
    if (!frames_.empty() && frames_.back().key == "name" && frames_.back().name.empty()) frames_.back().name = v;
    return json_sax_dom_parser::string(v);
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string&, const Exception& e) {
    failed = true;
    byte = position;
    message = e.what();
    // For example, 101 / 100 is 1, while the number overflow error, 406, gives 4 and counts as an
    // unreadable value.
    syntax = e.id / 100 == 1;  // the library's parse_error ids are 1xx
    // Searches outwards, since a bad value may sit in a "fields" object that has no name. Only
    // names that came earlier in the text are known.
    for (auto it = frames_.rbegin(); it != frames_.rend() && object.empty(); ++it) object = it->name;
    if (!frames_.empty()) field = frames_.back().key;
    return false;
  }

  bool failed = false;
  bool syntax = false;
  std::size_t byte = 0;
  std::string message, object, field;

 private:
  struct Frame {
    std::string key, name;
  };
  std::vector<Frame> frames_;
};

}  // namespace

// Yields either a blueprint or an error. Keys and value types below the top level are checked
// later, during staging.
ParsedBlueprint parseBlueprint(const std::string& text, const std::string& file) {
  ParsedBlueprint out;
  auto bp = std::make_shared<Blueprint>();
  bp->file = file;
  TrackingParser parser(bp->root);
  const bool ok = json::sax_parse(text, &parser) && !parser.failed;
  if (!ok) {
    // Turn the byte offset into line and column for people editing the file.
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < parser.byte && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    out.error = file + ": ";
    if (!parser.syntax && !parser.object.empty()) out.error += "object '" + parser.object + "': ";
    if (!parser.syntax && !parser.field.empty()) out.error += "field '" + parser.field + "': ";
    out.error += std::string(parser.syntax ? "syntax error" : "unreadable value") + " at line " +
                 std::to_string(line) + ", column " + std::to_string(col) + ": " + parser.message;
    return out;
  }
  // Valid JSON such as [1, 2] gets this far, but staging looks up keys and needs an object.
  if (!bp->root.is_object()) {
    out.error = file + ": expected a JSON object at the top";
    return out;
  }
  out.blueprint = std::move(bp);
  return out;
}

ParsedBlueprint readBlueprintFile(const std::filesystem::path& path, const std::string& label) {
  // Binary mode keeps the bytes as stored. `label`, not the path, names the file in later
  // messages.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ParsedBlueprint out;
    out.error = label + ": cannot read file " + path.string();
    return out;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return parseBlueprint(ss.str(), label);
}

namespace {
// Resolving is skipped after a failed walk, so the first error is the one reported.
StagedObjects finish(Stager& s, bool ok) {
  StagedObjects out;
  if (ok) ok = s.resolve();
  if (!ok) {
    out.error = s.error;
    // Unparent so that nothing outside the staging set keeps a pointer into it.
    for (auto& o : s.created) o->transform().setParent(nullptr, false);
    return out;
  }
  out.objects = std::move(s.created);
  return out;
}
}  // namespace

StagedObjects stageScene(World& world, const Blueprint& scene) {
  Stager s(world);
  // One scope serves the whole scene, so objects in different top-level trees can refer to each
  // other.
  s.setScope(s.newScope());
  bool ok = true;
  for (auto it = scene.root.begin(); it != scene.root.end(); ++it) {
    if (it.key() != "objects") {
      s.error = scene.file + ": field '" + it.key() + "': unknown key";
      ok = false;
    }
  }
  if (ok && (!scene.root.contains("objects") || !scene.root["objects"].is_array())) {
    s.error = scene.file + ": field 'objects': expected an array of objects";
    ok = false;
  }
  if (ok) {
    for (const auto& oj : scene.root["objects"]) {
      if (!s.stageGuarded(oj, nullptr, scene.file, 0, nullptr)) {
        ok = false;
        break;
      }
    }
  }
  return finish(s, ok);
}

StagedObjects stagePrefab(World& world, const Blueprint& prefab, Transform* parent) {
  Stager s(world);
  s.setScope(s.newScope());
  GameObject* root = nullptr;
  bool ok = true;
  if (!prefab.root.contains("root")) {
    s.error = prefab.file + ": field 'root': missing";
    ok = false;
  } else {
    // Staged without a parent and attached only on success, so a failed prefab leaves `parent`
    // untouched. Attaching keeps the root's local values, which then count in the parent's space.
    ok = s.stageGuarded(prefab.root["root"], nullptr, prefab.file, 1, &root);
  }
  StagedObjects out = finish(s, ok);
  if (out.ok()) {
    out.root = root;
    if (parent) root->transform().setParent(parent, false);
  }
  return out;
}

}  // namespace bt
