// SPDX-License-Identifier: MIT
#include "engine/ui/sprite_file.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/data/asset_ref.hpp"
#include "engine/data/resources.hpp"

namespace engine {

namespace {

using SpriteJson = nlohmann::json;

// Reads the fields of one shape, each check naming the shape's place in the list.
class ShapeReader {
 public:
  ShapeReader(const SpriteJson& shape, std::string where, std::string& error)
      : _shape(shape), _where(std::move(where)), _error(error) {}

  bool fail(const std::string& key, const std::string& what) {
    _error = fmt::format("{}.{}: {}", _where, key, what);
    return false;
  }

  const SpriteJson* get(const std::string& key) {
    auto it = _shape.find(key);
    if (it == _shape.end()) {
      fail(key, "missing");
      return nullptr;
    }
    return &*it;
  }

  bool number(const std::string& key, float& out) {
    const SpriteJson* v = get(key);
    if (!v) return false;
    if (!v->is_number()) return fail(key, fmt::format("expected a number, got {}", v->dump()));
    out = v->get<float>();
    return true;
  }

  bool point(const SpriteJson& v, const std::string& key, Vector2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
      return fail(key, fmt::format("expected [x, y], got {}", v.dump()));
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
  }

  bool point(const std::string& key, Vector2& out) {
    const SpriteJson* v = get(key);
    return v && point(*v, key, out);
  }

  bool rect(const std::string& key, Rect& out) {
    const SpriteJson* v = get(key);
    if (!v) return false;
    if (!v->is_array() || v->size() != 4 ||
        !std::all_of(v->begin(), v->end(), [](const SpriteJson& x) { return x.is_number(); }))
      return fail(key, fmt::format("expected [x, y, width, height], got {}", v->dump()));
    out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), (*v)[3].get<float>()};
    return true;
  }

  bool color(Color& out) {
    const SpriteJson* v = get("color");
    if (!v) return false;
    if (v->is_string()) {
      if (auto c = parseHexColor(v->get<std::string>())) {
        out = *c;
        return true;
      }
    }
    return fail("color", fmt::format("expected \"#rrggbb\" or \"#rrggbbaa\", got {}", v->dump()));
  }

  bool points(const std::string& key, std::vector<Vector2>& out) {
    const SpriteJson* v = get(key);
    if (!v) return false;
    if (!v->is_array() || v->size() < 3)
      return fail(key, "expected a list of at least three [x, y] points");
    for (size_t i = 0; i < v->size(); ++i) {
      Vector2 p;
      if (!point((*v)[i], fmt::format("{}[{}]", key, i), p)) return false;
      out.push_back(p);
    }
    return true;
  }

 private:
  const SpriteJson& _shape;
  std::string _where;
  std::string& _error;
};

bool paintShape(SpritePainter& painter, const SpriteJson& shape, const std::string& where,
                std::string& error) {
  if (!shape.is_object()) {
    error = where + ": expected an object with \"shape\"";
    return false;
  }
  ShapeReader r(shape, where, error);
  const SpriteJson* kind = r.get("shape");
  if (!kind) return false;
  const std::string k = kind->is_string() ? kind->get<std::string>() : kind->dump();
  Color c;
  if (k == "roundedRect") {
    Rect rect;
    float radius = 0;
    if (!r.rect("rect", rect) || !r.number("radius", radius) || !r.color(c)) return false;
    painter.fillRoundedRect(rect, radius, c);
  } else if (k == "circle") {
    Vector2 centre;
    float radius = 0;
    if (!r.point("centre", centre) || !r.number("radius", radius) || !r.color(c)) return false;
    painter.fillCircle(centre, radius, c);
  } else if (k == "ring") {
    Vector2 centre;
    float radius = 0, thickness = 0;
    if (!r.point("centre", centre) || !r.number("radius", radius) ||
        !r.number("thickness", thickness) || !r.color(c))
      return false;
    painter.ring(centre, radius, thickness, c);
  } else if (k == "polygon") {
    std::vector<Vector2> pts;
    if (!r.points("points", pts) || !r.color(c)) return false;
    painter.fillPolygon(pts, c);
  } else if (k == "line") {
    Vector2 a, b;
    float thickness = 0;
    if (!r.point("from", a) || !r.point("to", b) || !r.number("thickness", thickness) ||
        !r.color(c))
      return false;
    painter.line(a, b, thickness, c);
  } else {
    return r.fail("shape", fmt::format("unknown shape {} (known: roundedRect, circle, ring, "
                                       "polygon, line)",
                                       kind->dump()));
  }
  return true;
}

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

std::shared_ptr<Sprite> SpriteFile::fromDocument(const SpriteJson& doc, const std::string& file,
                                                 std::string& error) {
  if (!doc.is_object()) {
    error = file + ": expected an object with \"size\" and \"shapes\"";
    return nullptr;
  }
  for (const auto& [key, value] : doc.items()) {
    if (key != "size" && key != "shapes") {
      error = fmt::format("{}: unknown key \"{}\" (expected \"size\" or \"shapes\")", file, key);
      return nullptr;
    }
  }
  const auto size = doc.find("size");
  if (size == doc.end() || !size->is_array() || size->size() != 2 ||
      !(*size)[0].is_number_integer() || !(*size)[1].is_number_integer()) {
    error = file + ": \"size\": expected [width, height] in whole pixels";
    return nullptr;
  }
  const int w = (*size)[0].get<int>(), h = (*size)[1].get<int>();
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
    error =
        fmt::format("{}: \"size\": {} × {} is outside 1 to {} pixels a side", file, w, h, kMaxSide);
    return nullptr;
  }
  const auto shapes = doc.find("shapes");
  if (shapes == doc.end() || !shapes->is_array()) {
    error = file + ": \"shapes\": expected a list of shapes";
    return nullptr;
  }
  SpritePainter painter(w, h);
  for (size_t i = 0; i < shapes->size(); ++i) {
    if (!paintShape(painter, (*shapes)[i], fmt::format("{}: shapes[{}]", file, i), error))
      return nullptr;
  }
  auto sprite = painter.toSprite(file);
  if (!sprite) error = file + ": the picture could not be made";
  return sprite;
}

std::shared_ptr<Sprite> SpriteFile::load(const std::string& path, std::string& error) {
  if (endsWith(path, ".png")) {
    std::string relative;
    std::filesystem::path file;
    if (!Resources::locate(path, file, relative, error)) return nullptr;
    auto texture = Texture::loadPng(file.string(), error);
    return texture ? Sprite::create(std::move(texture), relative) : nullptr;
  }
  return Resources::loadAsset<Sprite, SpriteJson>(path, error, &fromDocument);
}

void SpriteFile::registerLoader() {
  AssetLoaders::registerLoader<Sprite>(
      "sprite", [](const std::string& path, std::string& error) { return load(path, error); },
      "sprites");
}

}  // namespace engine
