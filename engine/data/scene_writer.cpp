// SPDX-License-Identifier: MIT
#include "engine/data/scene_writer.hpp"

#include <fmt/format.h>

#include <fstream>
#include <unordered_map>

#include "engine/data/layer_names.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {

namespace {

// Walks up from the object and puts each name in front, so Turret becomes /Turret and then
// /Tank/Turret.
std::string pathOf(const GameObject& o) {
  std::string path;
  for (const GameObject* p = &o; p; p = p->parent()) path = "/" + p->name() + path;
  return path;
}

// Works in two passes: assignIds() must have visited every root before object() writes the first
// one, because a reference may point to an object that is written later or under another root.
class Writer final : public WriteContext {
 public:
  explicit Writer(std::vector<std::string>* problems) : _problems(problems) {}

  // Numbers a tree from 1, parents before children: a root with two children gets 1, 2 and 3, and
  // the next root goes on from 4.
  void assignIds(const GameObject& o) {
    _ids.emplace(&o, static_cast<int64_t>(_ids.size() + 1));
    for (size_t i = 0; i < o.childCount(); ++i) assignIds(*o.child(i));
  }

  Json object(const GameObject& o) {
    Json j = Json::object();
    j["name"] = o.name();
    // at() throws if the object was not numbered by assignIds().
    j["id"] = _ids.at(&o);
    const std::string& layer = LayerNames::current().nameOf(o.layer());
    // A layer without a name is written as its number; the loader accepts both forms.
    if (layer.empty()) {
      j["layer"] = o.layer();
    } else {
      j["layer"] = layer;
    }
    j["active"] = o.activeSelf();
    // Left out for the default tag, so on loading the object keeps the tag it is created with.
    if (o.tag() != "Untagged") j["tag"] = o.tag();
    const Transform& t = o.transform();
    j["position"] = Json::array({t.localPosition().x, t.localPosition().y, t.localPosition().z});
    j["rotation"] = detail::codec::writeRotation(t.localRotation());
    j["scale"] = Json::array({t.localScale().x, t.localScale().y, t.localScale().z});
    Json components = Json::array();
    for (const auto& c : o.components()) {
      // The Transform is already written as position, rotation and scale, and the loader refuses
      // it as a component.
      if (!c->isAlive() || c.get() == &o.transform()) continue;
      const TypeInfo* type = TypeRegistry::of(*c);
      if (!type) {
        problem(fmt::format("{}: component {} is not registered and was left out", pathOf(o),
                            c->typeName()));
        continue;
      }
      Json cj = Json::object();
      cj["type"] = type->name();
      if (!c->enabled()) cj["enabled"] = false;
      Json fields = Json::object();
      for (const FieldInfo* f : type->allFields()) {
        // Set before each write, because refTo() is called from within it and uses this text to
        // say which field held a bad reference.
        _where = fmt::format("{}: {}.{}", pathOf(o), type->name(), f->name);
        fields[f->name] = f->write(*c, *this);
      }
      if (!fields.empty()) cj["fields"] = std::move(fields);
      components.push_back(std::move(cj));
    }
    if (!components.empty()) j["components"] = std::move(components);
    Json children = Json::array();
    for (size_t i = 0; i < o.childCount(); ++i) {
      if (o.child(i)->isAlive()) children.push_back(object(*o.child(i)));
    }
    if (!children.empty()) j["children"] = std::move(children);
    return j;
  }

  Json refTo(const GameObject* o) override {
    // A destroyed target is written as null without a problem being noted; one that is alive but
    // outside the roots is reported.
    if (!o || !o->isAlive()) return nullptr;
    auto it = _ids.find(o);
    if (it == _ids.end()) {
      problem(fmt::format("{}: refers to {}, outside the saved objects; written as none", _where,
                          pathOf(*o)));
      return nullptr;
    }
    return Json{{"ref", it->second}};
  }

  // Writes the owner's id plus a position among the components that `cast` accepts. For the second
  // of two matches the loop counts one before reaching `c`, giving index 1. Index 0 is omitted, as
  // the loader assumes it.
  Json refTo(const Component* c, ComponentCast cast) override {
    if (!c || !c->isAlive()) return nullptr;
    const GameObject& o = c->gameObject();
    Json j = refTo(&o);
    if (j.is_null()) return j;
    int64_t index = 0;
    for (const auto& k : o.components()) {
      if (k.get() == c) break;
      if (cast(k.get())) ++index;
    }
    if (index > 0) j["index"] = index;
    return j;
  }

  const LayerNames& layers() const override { return LayerNames::current(); }

 private:
  void problem(std::string text) {
    if (_problems) _problems->push_back(std::move(text));
  }

  std::vector<std::string>* _problems;
  std::unordered_map<const GameObject*, int64_t> _ids;
  // The object, type and field being written, for messages from refTo().
  std::string _where;
};

}  // namespace

Json SceneWriter::write(const std::vector<const GameObject*>& roots,
                        std::vector<std::string>* problems) {
  Writer w(problems);
  // Null roots are skipped in both loops.
  for (const GameObject* r : roots) {
    if (r) w.assignIds(*r);
  }
  Json objects = Json::array();
  for (const GameObject* r : roots) {
    if (r) objects.push_back(w.object(*r));
  }
  Json doc = Json::object();
  doc["objects"] = std::move(objects);
  return doc;
}

bool SceneWriter::writeFile(const std::filesystem::path& file,
                            const std::vector<const GameObject*>& roots, std::string& error,
                            std::vector<std::string>* problems) {
  // With the replace handler, bytes that are not valid UTF-8 become replacement characters; the
  // default handler would throw.
  const std::string text =
      write(roots, problems).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  // Write beside the target and rename, so that a failed save never leaves half a scene.
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    // The enclosing block closes the stream before the rename, so buffered text has been handed
    // over by then.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size()))) {
      error = fmt::format("{}: cannot be written", tmp.string());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    error = fmt::format("{}: cannot be replaced: {}", file.string(), ec.message());
    // Reuses `ec`, so the message must be formatted first, as above.
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace engine
