// SPDX-License-Identifier: MIT
#include "engine/data/scene_loader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

#include "engine/data/asset_path.hpp"
#include "engine/data/field_codec.hpp"
#include "engine/data/json_document.hpp"
#include "engine/data/layer_names.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {

namespace {

// Deep enough for any hand-made hierarchy, shallow enough that a hostile file cannot
// exhaust the stack.
constexpr int kMaxDepth = 200;
// Compared with the size of templateStack before a push. A scene starts with an empty stack, so 16
// templates can be open inside one another; buildTemplate() has already pushed its own path, which
// leaves 15 below it.
constexpr size_t kMaxTemplateDepth = 16;
// Counted in BuildEnv across the document and every template it instantiates, so a small file that
// repeats a large template still meets the limit.
constexpr size_t kMaxObjects = 2'000'000;

// A complete message: file, object path, place.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Shared by a document and the templates it instantiates.
struct BuildEnv {
  // Serves both the cycle check and the depth limit in buildInstance(), so an entry has to be
  // popped once its template is built.
  std::vector<std::string> templateStack;  // template files being built, outermost first
  size_t objects = 0;
  // Borrowed from the caller. Templates finish before the file that instantiates them, so their
  // entries come ahead of the instance's overrides.
  std::vector<FieldSet>* fieldsSet = nullptr;  // when asked for: each field value set, in order
};

bool isOneOf(const std::string& key, std::initializer_list<const char*> keys) {
  for (const char* k : keys) {
    if (key == k) return true;
  }
  return false;
}

// Formats the allowed keys for an error message: the keys path and index come out as "path",
// "index", quotes included.
std::string keyList(std::initializer_list<const char*> keys) {
  std::string out;
  for (const char* k : keys) out += (out.empty() ? "\"" : ", \"") + std::string(k) + "\"";
  return out;
}

// Builds the objects of one file in two passes. buildList() creates objects and components,
// records ids and queues the field values; finish() then reads those values with this scope as
// their ReadContext. Each template instance gets a scope of its own, so ids are local to a file,
// while the BuildEnv is shared. The Json passed in must outlive finish(), because the queue points
// into it.
class FileScope final : public ReadContext {
 public:
  FileScope(std::string file, BuildEnv& env) : _file(std::move(file)), _env(env) {}

  // Builds `list` under `parent`, or as roots appended to `roots`.
  void buildList(const Json& list, Transform* parent, const std::string& parentPath,
                 std::vector<std::unique_ptr<GameObject>>* roots, int depth) {
    // Either `parent` is set and `roots` is null, or the reverse. The index i goes along for error
    // paths of elements that have no name yet.
    for (size_t i = 0; i < list.size(); ++i) {
      buildObject(list[i], parent, parentPath, roots, depth, i);
    }
  }

  // Field values go in once every object of the file exists, so references may point
  // forwards; a template's own values are in before the instance's overrides.
  void finish() {
    // Entries are read in the order they were queued, so when two overrides set the same field the
    // later one is read last.
    for (const Pending& p : _pending) {
      for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
        // The lookup goes through the base types too, so fields inherited from a registered base
        // are accepted under the derived type.
        const FieldInfo* f = p.type->findField(it.key());
        if (!f) {
          fail(p.path, fmt::format("field \"{}\": {} has no field \"{}\"", it.key(), p.type->name(),
                                   it.key()));
        }
        try {
          // Passing *this lets a field resolve references against this file's ids. A DataError
          // from the read knows only the reason; the handler adds the object path and field name.
          f->read(*p.component, *it, *this);
        } catch (const DataError& e) {
          fail(p.path, fmt::format("field \"{}\": {}", it.key(), e.what()));
        }
        // Recorded after the read returns, so a field whose read throws is not listed.
        if (_env.fieldsSet) _env.fieldsSet->push_back({p.component, f});
      }
    }
    _pending.clear();
  }

  // Leaves the build by exception, which lets the nested build functions go without return codes.
  // buildInstance() catches it to add the outer file, and run() turns it into the error string.
  [[noreturn]] void fail(const std::string& path, const std::string& reason) const {
    throw LoadError(fmt::format("{}: {}: {}", _file, path.empty() ? "/" : path, reason));
  }

  // [SECTION] ReadContext

  GameObject* resolveObject(const Json& ref) override {
    if (ref.is_null()) return nullptr;
    // With allowIndex false an "index" key is reported as unknown, since it has no meaning for an
    // object reference.
    RefParts parts = parseRef(ref, false);
    if (parts.entry->component) {
      if (!parts.path.empty()) {
        throw DataError(
            fmt::format("id {} is a component; a \"path\" follows an object id", parts.id));
      }
      // The id of a component also serves as a reference to an object: it gives the object that
      // owns the component.
      return &parts.entry->component->gameObject();
    }
    return follow(parts);
  }

  // Accepts either a component's own id, checked with `cast`, or an object's id, from which the
  // component is picked by type and "index".
  Component* resolveComponent(const Json& ref, ComponentCast cast,
                              std::string_view wanted) override {
    if (ref.is_null()) return nullptr;
    RefParts parts = parseRef(ref, true);
    if (parts.entry->component) {
      if (!parts.path.empty() || parts.index != 0) {
        throw DataError(fmt::format(
            "id {} is a component; \"path\" and \"index\" follow an object id", parts.id));
      }
      // `cast` gives null when the component is not of the wanted type, which is how a mismatched
      // id is found.
      Component* c = cast(parts.entry->component);
      if (!c) {
        throw DataError(fmt::format("id {} is a {}, not a {}", parts.id,
                                    parts.entry->component->typeName(), wanted));
      }
      return c;
    }
    GameObject* o = follow(parts);
    int64_t seen = 0;
    for (const auto& c : o->components()) {
      if (Component* t = cast(c.get())) {
        // Only components that `cast` accepts advance the count. With matches at positions 1 and 3
        // of the list and index 1, the first match compares 0 and moves on, and the second
        // compares 1 and is returned.
        if (seen++ == parts.index) return t;
      }
    }
    // `seen` now holds the total number of matches, which separates an object without such a
    // component from an index that is too high.
    if (seen == 0) {
      throw DataError(
          fmt::format("object {} (id {}) has no {}", pathOf(*o, parts), parts.id, wanted));
    }
    throw DataError(fmt::format("object {} (id {}) has {} {}, no index {}", pathOf(*o, parts),
                                parts.id, seen, wanted, parts.index));
  }

  const LayerNames& layers() const override { return LayerNames::current(); }

  std::shared_ptr<void> loadAsset(std::type_index kind, const std::string& path) override {
    std::string error;
    auto asset = AssetLoaders::load(kind, path, error);
    // Thrown as a DataError so that finish() can add the object and field that asked for the
    // asset.
    if (!asset) throw DataError(error);
    return asset;
  }

 private:
  struct Entry {
    // An entry has either `object` or `component` set, the other being null. The resolve functions
    // test `component` to tell them apart.
    GameObject* object = nullptr;
    Component* component = nullptr;
    // Where the id was declared. It names the first user of a duplicate id and starts the paths in
    // reference errors.
    std::string path;
  };
  struct Pending {
    Component* component;
    const TypeInfo* type;
    // Points into the Json document, not to a copy, so the document must stay alive and unchanged
    // until finish() has run.
    const Json* fields;
    std::string path;
  };
  struct RefParts {
    int64_t id = 0;
    // Points into _ids. Elements of an unordered_map keep their address when it grows.
    const Entry* entry = nullptr;
    std::string path;
    int64_t index = 0;
  };

  // Checks the shape of a reference and looks up its id, but does not follow "path" or "index";
  // the callers do that, since the rules differ for objects and components.
  RefParts parseRef(const Json& ref, bool allowIndex) const {
    if (!ref.is_object()) {
      // The doubled braces are fmt's escape for one literal brace.
      throw DataError(fmt::format("expected a reference ({{\"ref\": id}} or null), not {}",
                                  ref.is_array()    ? "a list"
                                  : ref.is_string() ? "a string"
                                                    : "a value"));
    }
    RefParts parts;
    bool hasId = false;
    for (auto it = ref.begin(); it != ref.end(); ++it) {
      const std::string& k = it.key();
      if (k == "ref") {
        parts.id = detail::codec::readInteger(*it, INT64_MIN, INT64_MAX);
        hasId = true;
      } else if (k == "path") {
        parts.path = detail::codec::readString(*it);
      } else if (k == "index" && allowIndex) {
        // Negative numbers are refused here, so the search in resolveComponent() can count up from
        // 0 without a further check.
        parts.index = detail::codec::readInteger(*it, 0, INT32_MAX);
      } else {
        throw DataError(
            fmt::format("unknown key \"{}\" in a reference (it has \"ref\", "
                        "\"path\"{})",
                        k, allowIndex ? ", \"index\"" : ""));
      }
    }
    if (!hasId) throw DataError("a reference needs \"ref\": id");
    // Looks in this file's ids alone. An object inside a template instance is reached through the
    // instance's id plus a "path", not through the id it has in the template file.
    auto found = _ids.find(parts.id);
    if (found == _ids.end()) throw DataError(fmt::format("no object with id {}", parts.id));
    parts.entry = &found->second;
    return parts;
  }

  // Expects an entry for an object. Both callers handle component entries first, so the pointer is
  // not null here.
  GameObject* follow(const RefParts& parts) const {
    GameObject* o = parts.entry->object;
    if (parts.path.empty()) return o;
    Transform* t = o->transform().find(parts.path);
    if (!t) {
      throw DataError(fmt::format("object {} (id {}) has no child \"{}\"", parts.entry->path,
                                  parts.id, parts.path));
    }
    return &t->gameObject();
  }

  // Builds the path from the reference itself, so the object is not needed: an entry at /Tank with
  // the path Turret gives /Tank/Turret.
  static std::string pathOf(const GameObject&, const RefParts& parts) {
    return parts.path.empty() ? parts.entry->path : parts.entry->path + "/" + parts.path;
  }

  // [SECTION] Objects

  GameObject* makeObject(std::string name, Transform* parent,
                         std::vector<std::unique_ptr<GameObject>>* roots) {
    // With a parent the new object is created under it; a root has none and is held by `roots`
    // instead. Callers get a plain pointer either way.
    if (parent) return GameObject::create(std::move(name), parent);
    roots->push_back(GameObject::createDetached(std::move(name)));
    return roots->back().get();
  }

  void buildObject(const Json& j, Transform* parent, const std::string& parentPath,
                   std::vector<std::unique_ptr<GameObject>>* roots, int depth, size_t index) {
    // Until the name is known the position stands in for it, so an error in the third child of
    // /Tank is reported at /Tank/[2]. Once a name is read, `here` changes to the form /Tank/Gun.
    std::string here = fmt::format("{}/[{}]", parentPath, index);
    if (!j.is_object()) fail(here, "expected an object");
    // Roots have depth 0, so depth 200 is still accepted. The test comes before any recursion into
    // children.
    if (depth > kMaxDepth) fail(here, fmt::format("objects nest deeper than {}", kMaxDepth));
    // Counts before creating, so exactly kMaxObjects entries pass. A template instance counts once
    // for itself and again for each object its template builds, the root included.
    if (++_env.objects > kMaxObjects) fail(here, "too many objects");
    std::string name;
    if (auto n = j.find("name"); n != j.end()) {
      if (!n->is_string()) fail(here, "\"name\": expected a string");
      name = n->get<std::string>();
      here = parentPath + "/" + name;
    }
    // Branches off before checkKeys() because an instance has its own set of keys: it takes
    // "overrides" and refuses "components".
    if (j.contains("prefab")) {
      buildInstance(j, parent, parentPath, roots, depth, here);
      return;
    }
    static const std::initializer_list<const char*> kKeys = {
        "name",     "id",       "layer", "active",     "tag",
        "position", "rotation", "scale", "components", "children"};
    checkKeys(j, kKeys, here, "an object");
    // Only a missing name gets the default; a name written as an empty string is kept.
    if (name.empty() && !j.contains("name")) name = "GameObject";
    here = parentPath + "/" + name;
    GameObject* o = makeObject(name, parent, roots);
    applyObjectProperties(*o, j, here);
    registerId(j, o, nullptr, here);
    if (auto cs = j.find("components"); cs != j.end()) {
      if (!cs->is_array()) fail(here, "\"components\": expected a list");
      for (size_t i = 0; i < cs->size(); ++i) buildComponent((*cs)[i], *o, here, i);
    }
    if (auto ch = j.find("children"); ch != j.end()) {
      if (!ch->is_array()) fail(here, "\"children\": expected a list");
      // Children hang from this object's transform, so no root list is passed on.
      buildList(*ch, &o->transform(), here, nullptr, depth + 1);
    }
  }

  // Creates and attaches the component at once but leaves its fields in _pending, because a field
  // may refer to an object further down the file.
  void buildComponent(const Json& c, GameObject& o, const std::string& path, size_t index) {
    std::string where = fmt::format("component [{}]", index);
    if (!c.is_object()) fail(path, where + ": expected an object");
    checkKeys(c, {"type", "id", "enabled", "fields"}, path, where.c_str());
    auto t = c.find("type");
    if (t == c.end() || !t->is_string()) fail(path, where + ": \"type\": expected a type name");
    const std::string typeName = t->get<std::string>();
    // Tested before the registry lookup, so the message can point to the keys that hold the
    // transform's values.
    if (typeName == "Transform") {
      fail(path, where + ": the Transform is written as \"position\", \"rotation\", \"scale\"");
    }
    const TypeInfo* type = TypeRegistry::find(typeName);
    if (!type) fail(path, fmt::format("unknown component type \"{}\"", typeName));
    std::unique_ptr<Component> made = type->create();
    // A type can be registered without being creatable; create() then gives null. Such a type is
    // still useful to overrides, which may name a base.
    if (!made) fail(path, fmt::format("component type \"{}\" is abstract", typeName));
    Component& comp = o.addComponent(std::move(made));
    // Registered with the owner's path, so an error about this id points to the object and not to
    // the component's position.
    registerId(c, nullptr, &comp, path);
    setEnabled(comp, c, path);
    if (auto f = c.find("fields"); f != c.end()) {
      if (!f->is_object()) fail(path, fmt::format("{}: \"fields\": expected an object", typeName));
      _pending.push_back(Pending{&comp, type, &*f, path});
    }
  }

  void buildInstance(const Json& j, Transform* parent, const std::string& parentPath,
                     std::vector<std::unique_ptr<GameObject>>* roots, int depth,
                     const std::string& here) {
    static const std::initializer_list<const char*> kKeys = {
        "prefab",   "name",     "id",    "layer",     "active",  "tag",
        "position", "rotation", "scale", "overrides", "children"};
    checkKeys(j, kKeys, here, "a template instance");
    // The const operator[] needs the key to exist. buildObject() calls this method after it has
    // found "prefab".
    const Json& p = j["prefab"];
    if (!p.is_string()) fail(here, "\"prefab\": expected a path under assets/");
    const std::string written = p.get<std::string>();
    std::string rel, error;
    // From here on `rel` is the template's identity: the cycle check, the load and the stack use
    // it, while messages quote the path as written.
    if (!checkAssetPath(written, rel, error, ".json")) {
      fail(here, fmt::format("template \"{}\": {}", written, error));
    }
    auto& stack = _env.templateStack;
    // A template that is still being built must not be instantiated again, or the recursion would
    // not end by itself. With a and b on the stack and b asking for a, the message shows a -> b ->
    // a.
    if (std::find(stack.begin(), stack.end(), rel) != stack.end()) {
      std::string chain;
      auto from = std::find(stack.begin(), stack.end(), rel);
      for (auto it = from; it != stack.end(); ++it) chain += *it + " -> ";
      fail(here, fmt::format("template \"{}\": a cycle of template instances: {}{}", written, chain,
                             rel));
    }
    if (stack.size() >= kMaxTemplateDepth) {
      fail(here, fmt::format("template \"{}\": templates nest deeper than {}", written,
                             kMaxTemplateDepth));
    }
    bool missing = false;
    auto prefab = Resources::loadTemplate(rel, error, missing);
    if (!prefab) fail(here, fmt::format("template \"{}\": {}", written, error));

    // A new scope gives the template its own id table, so the same number may be used in the
    // template and in this file. Sharing _env carries over the object count, the stack and the
    // field list.
    FileScope inner(Resources::displayName(rel), _env);
    stack.push_back(rel);
    GameObject* root = nullptr;
    try {
      const Json& objects = prefab->document()["objects"];
      // The number of siblings before the build is the index at which the template's root will
      // appear.
      size_t before = roots ? roots->size() : parent->childCount();
      // The depth is passed on unchanged because the template's root takes the place of the
      // instance in the hierarchy.
      inner.buildList(objects, parent, parentPath, roots, depth);
      // Must run before the overrides are applied and while the template's document is at hand,
      // since the inner queue points into it.
      inner.finish();
      // The template has exactly one root (checked when it was read), now at `before`.
      root = roots ? (*roots)[before].get() : &parent->getChild(before)->gameObject();
    } catch (const LoadError& e) {
      stack.pop_back();
      // Wraps the inner message, which already has its file and path, so the result reads from the
      // outer file inwards, one step for each nested template.
      fail(here, fmt::format("in template {}", e.what()));
    }
    // Popped after success as well, so the same template can be used again by a sibling. Other
    // exceptions skip both pops, but run() then abandons the whole build.
    stack.pop_back();

    // buildObject() has already checked that the name is a string. Paths below use the final name,
    // which is the template's own when the instance gives none.
    if (auto n = j.find("name"); n != j.end()) root->setName(n->get<std::string>());
    const std::string path = parentPath + "/" + root->name();
    applyObjectProperties(*root, j, path);
    // In this file the instance's id stands for the template's root.
    registerId(j, root, nullptr, path);
    if (auto ov = j.find("overrides"); ov != j.end()) {
      if (!ov->is_array()) fail(path, "\"overrides\": expected a list");
      // Overrides come before the added children, so their paths find objects of the template and
      // not those listed under "children" here.
      for (size_t i = 0; i < ov->size(); ++i) applyOverride((*ov)[i], *root, path, i);
    }
    if (auto ch = j.find("children"); ch != j.end()) {
      if (!ch->is_array()) fail(path, "\"children\": expected a list");
      buildList(*ch, &root->transform(), path, nullptr, depth + 1);
    }
  }

  // Changes one object of a finished template, and optionally one of its components. Object
  // properties and "enabled" take effect at once; fields are queued in the scope of the file that
  // holds the instance.
  void applyOverride(const Json& ov, GameObject& root, const std::string& rootPath, size_t i) {
    const std::string where = fmt::format("override [{}]", i);
    if (!ov.is_object()) fail(rootPath, where + ": expected an object");
    checkKeys(ov,
              {"path", "component", "index", "enabled", "fields", "active", "layer", "tag",
               "position", "rotation", "scale"},
              rootPath, where.c_str());
    // A missing or empty "path" means the template's root.
    GameObject* target = &root;
    std::string path = rootPath;
    if (auto p = ov.find("path"); p != ov.end()) {
      if (!p->is_string()) fail(rootPath, where + ": \"path\": expected a path of names");
      const std::string sub = p->get<std::string>();
      if (!sub.empty()) {
        Transform* t = root.transform().find(sub);
        if (!t) fail(rootPath, fmt::format("{}: the template has no object \"{}\"", where, sub));
        target = &t->gameObject();
        path = rootPath + "/" + sub;
      }
    }
    applyObjectProperties(*target, ov, path);
    auto c = ov.find("component");
    if (c == ov.end()) {
      // These keys describe a component, so without one they are refused instead of being ignored.
      if (ov.contains("fields") || ov.contains("enabled") || ov.contains("index")) {
        fail(path, where + ": \"fields\", \"enabled\" and \"index\" need a \"component\"");
      }
      return;
    }
    if (!c->is_string()) fail(path, where + ": \"component\": expected a type name");
    const std::string typeName = c->get<std::string>();
    const TypeInfo* type = TypeRegistry::find(typeName);
    if (!type) fail(path, fmt::format("{}: unknown component type \"{}\"", where, typeName));
    // Without "index" the first matching component is taken.
    int64_t index = 0;
    if (auto ix = ov.find("index"); ix != ov.end()) {
      try {
        index = detail::codec::readInteger(*ix, 0, INT32_MAX);
      } catch (const DataError& e) {
        fail(path, fmt::format("{}: \"index\": {}", where, e.what()));
      }
    }
    Component* comp = nullptr;
    int64_t seen = 0;
    for (const auto& k : target->components()) {
      // The order of the && matters: `seen` goes up only for components the cast accepts. With
      // index 1 the first match leaves it at 1, and the second match is chosen.
      if (type->cast(k.get()) && seen++ == index) {
        comp = k.get();
        break;
      }
    }
    if (!comp) {
      fail(path, fmt::format("{}: the object has no {} with index {}", where, typeName, index));
    }
    setEnabled(*comp, ov, path);
    if (auto f = ov.find("fields"); f != ov.end()) {
      if (!f->is_object()) fail(path, fmt::format("{}: \"fields\": expected an object", where));
      // The actual type: an override may name a base and still set the derived fields.
      const TypeInfo* actual = TypeRegistry::of(*comp);
      // Queued in the outer scope, so references in an override use the ids of the instance's
      // file, not the template's.
      _pending.push_back(Pending{comp, actual ? actual : type, &*f, path});
    }
  }

  // Keys that are absent leave the object as it is. That lets one method serve new objects,
  // template instances and overrides, the last two changing just what they list.
  void applyObjectProperties(GameObject& o, const Json& j, const std::string& path) {
    using namespace detail::codec;
    // Each lookup below assigns `key` as it searches, so the handler can name the property whose
    // value was refused.
    const char* key = "";
    try {
      if (auto v = j.find(key = "layer"); v != j.end()) {
        if (v->is_string()) {
          // A layer can be given by name or by number. An unknown name gives a negative index and
          // is refused before it reaches setLayer().
          int layer = LayerNames::current().indexOf(v->get<std::string>());
          if (layer < 0) {
            throw DataError(fmt::format("no layer is named \"{}\"", v->get<std::string>()));
          }
          o.setLayer(layer);
        } else {
          o.setLayer(static_cast<int>(readInteger(*v, 0, LayerNames::kCount - 1)));
        }
      }
      if (auto v = j.find(key = "active"); v != j.end()) o.setActive(readBool(*v));
      if (auto v = j.find(key = "tag"); v != j.end()) o.setTag(readString(*v));
      Vector3 v3;
      if (auto v = j.find(key = "position"); v != j.end()) {
        // Writes three floats starting at x, which relies on x, y and z lying next to each other
        // in Vector3.
        readFloats(*v, &v3.x, 3, "3-vector");
        o.transform().setLocalPosition(v3);
      }
      if (auto v = j.find(key = "rotation"); v != j.end()) {
        o.transform().setLocalRotation(readRotation(*v));
      }
      if (auto v = j.find(key = "scale"); v != j.end()) {
        readFloats(*v, &v3.x, 3, "3-vector");
        o.transform().setLocalScale(v3);
      }
    } catch (const DataError& e) {
      fail(path, fmt::format("\"{}\": {}", key, e.what()));
    }
  }

  void setEnabled(Component& c, const Json& j, const std::string& path) {
    // A missing key keeps the current state, so an override that sets other things does not enable
    // a component the template had disabled.
    if (auto e = j.find("enabled"); e != j.end()) {
      if (!e->is_boolean()) fail(path, c.typeName() + ": \"enabled\": expected true or false");
      c.setEnabled(e->get<bool>());
    }
  }

  void registerId(const Json& j, GameObject* o, Component* c, const std::string& path) {
    auto id = j.find("id");
    // An id is optional. Without one the object cannot be named directly by a reference, though a
    // "path" from an ancestor with an id can reach it.
    if (id == j.end()) return;
    int64_t value = 0;
    try {
      value = detail::codec::readInteger(*id, INT64_MIN, INT64_MAX);
    } catch (const DataError& e) {
      fail(path, fmt::format("\"id\": {}", e.what()));
    }
    // Objects and components share one id space within a file. try_emplace keeps the first entry
    // on a duplicate, so it->second.path names the earlier user.
    auto [it, added] = _ids.try_emplace(value, Entry{o, c, path});
    if (!added) fail(path, fmt::format("id {} is also used by {}", value, it->second.path));
  }

  // Refuses unknown keys, so a misspelt one stops the load instead of silently having no effect.
  void checkKeys(const Json& j, std::initializer_list<const char*> keys, const std::string& path,
                 const char* what) const {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!isOneOf(it.key(), keys)) {
        fail(path, fmt::format("unknown key \"{}\" in {} (it may have {})", it.key(), what,
                               keyList(keys)));
      }
    }
  }

  std::string _file;
  BuildEnv& _env;
  std::unordered_map<int64_t, Entry> _ids;
  std::vector<Pending> _pending;
};

// Checks the top level that run() relies on: exactly one key, "objects", holding a list. An empty
// list is a valid scene.
bool checkDocument(const Json& doc, const std::string& file, std::string& error) {
  if (!doc.is_object()) {
    error = fmt::format("{}: expected an object with \"objects\"", file);
    return false;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() != "objects") {
      error = fmt::format("{}: unknown key \"{}\" (a scene has \"objects\")", file, it.key());
      return false;
    }
  }
  auto objects = doc.find("objects");
  if (objects == doc.end() || !objects->is_array()) {
    error = fmt::format("{}: \"objects\": expected a list of objects", file);
    return false;
  }
  return true;
}

bool run(const Json& doc, const std::string& file, BuildEnv& env,
         std::vector<std::unique_ptr<GameObject>>& roots, std::string& error) {
  // Roots collect here first. When the build fails they are destroyed with this vector and the
  // caller's `roots` stays untouched.
  std::vector<std::unique_ptr<GameObject>> built;
  try {
    FileScope scope(file, env);
    // Indexing the const document needs "objects" to exist, so checkDocument() must have passed.
    scope.buildList(doc["objects"], nullptr, "", &built, 0);
    scope.finish();
  } catch (const LoadError& e) {
    error = e.what();
    return false;
  } catch (const std::exception& e) {
    // A component's own code threw while being made; still a refusal, not a crash.
    error = fmt::format("{}: {}", file, e.what());
    return false;
  }
  for (auto& r : built) roots.push_back(std::move(r));
  return true;
}

}  // namespace

bool SceneLoader::parse(std::string_view text, const std::string& file, Json& doc,
                        std::string& error) {
  return parseJsonDocument(text, file, doc, error);
}

bool SceneLoader::build(const Json& doc, const std::string& file,
                        std::vector<std::unique_ptr<GameObject>>& roots, std::string& error) {
  if (!checkDocument(doc, file, error)) return false;
  // A fresh BuildEnv for each build starts the object count and the template stack anew.
  BuildEnv env;
  return run(doc, file, env, roots, error);
}

bool SceneLoader::loadFile(std::string_view path, std::vector<std::unique_ptr<GameObject>>& roots,
                           std::string& error) {
  std::string text, why;
  if (!Resources::readText(path, text, why)) {
    error = fmt::format("scene \"{}\": {}", path, why);
    return false;
  }
  Json doc;
  // Used for messages by both steps below, while `path` is what the file was read with.
  const std::string file = Resources::displayName(std::string(path));
  if (!parse(text, file, doc, error)) return false;
  return build(doc, file, roots, error);
}

bool SceneLoader::checkTemplateShape(const Json& doc, const std::string& file, std::string& error) {
  if (!checkDocument(doc, file, error)) return false;
  // Indexing is allowed here because checkDocument() has just confirmed that the list exists.
  if (doc["objects"].size() != 1) {
    error = fmt::format("{}: a template has exactly one root object, not {}", file,
                        doc["objects"].size());
    return false;
  }
  return true;
}

bool SceneLoader::buildTemplate(const Json& doc, const std::string& path,
                                std::unique_ptr<GameObject>& root, std::string& error,
                                std::vector<FieldSet>* fieldsSet) {
  const std::string file = Resources::displayName(path);
  if (!checkTemplateShape(doc, file, error)) return false;
  BuildEnv env;
  // Entries are added while fields are read, so after a failed build the list may be partly
  // filled; use it only when the result is true.
  env.fieldsSet = fieldsSet;
  // Puts the template on its own stack, so one that instantiates itself, directly or through
  // others, is found as a cycle. The comparison is between plain strings, so `path` must have the
  // form checkAssetPath() gives.
  env.templateStack.push_back(path);
  std::vector<std::unique_ptr<GameObject>> roots;
  if (!run(doc, file, env, roots, error)) return false;
  // The shape check guarantees one entry. `root` is assigned after success and keeps its old value
  // on failure.
  root = std::move(roots.front());
  return true;
}

}  // namespace engine
