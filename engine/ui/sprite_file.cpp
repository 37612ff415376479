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
  // Keeps references to the shape and to the caller's error text, so both must outlive the reader;
  // only `where` is its own copy.
  ShapeReader(const SpriteJson& shape, std::string where, std::string& error)
      : _shape(shape), _where(std::move(where)), _error(error) {}

  // Returns false in every case, so a check can report and leave with one `return fail(...)`. The
  // message joins place and key, as in "icon.json: shapes[2].radius: missing".
  bool fail(const std::string& key, const std::string& what) {
    _error = fmt::format("{}.{}: {}", _where, key, what);
    return false;
  }

  // The pointer refers into the document and is null, with the error already set, when the key is
  // absent.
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
    // Integers and fractions both pass; a number written as a string does not.
    if (!v->is_number()) return fail(key, fmt::format("expected a number, got {}", v->dump()));
    out = v->get<float>();
    return true;
  }

  bool point(const SpriteJson& v, const std::string& key, Vector2& out) {
    // The array and size tests must precede the indexing, because reading past the end of a const
    // JSON array is undefined.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
      return fail(key, fmt::format("expected [x, y], got {}", v.dump()));
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
  }

  // When the key is missing, get() has already written the error, so the short circuit simply
  // passes the failure on.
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
    // A value that is not a string and a string that does not parse both fall through to the same
    // message.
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
      // The index goes into the key, so a bad entry is reported as "points[1]" and not just as
      // "points". Points read before it stay in `out`, which fromDocument() discards on failure.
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

// One shape of a picture, read and checked when the file loads and painted later.
struct Shape {
  // The kind decides which of the fields below mean anything; those it does not use keep their
  // defaults.
  enum class Kind { RoundedRect, Circle, Ring, Polygon, Line } kind = Kind::Circle;
  Rect rect;
  Vector2 a, b;  // a circle's or ring's centre (a); a line's ends
  float radius = 0, thickness = 0;
  std::vector<Vector2> points;
  Color color;
};

// Each branch reads its kind's fields in an && chain, so reading stops at the first bad one and
// the error describes that one. `out` may be partly filled on failure and should then be dropped.
bool readShape(const SpriteJson& shape, const std::string& where, Shape& out, std::string& error) {
  if (!shape.is_object()) {
    error = where + ": expected an object with \"shape\"";
    return false;
  }
  ShapeReader r(shape, where, error);
  const SpriteJson* kind = r.get("shape");
  if (!kind) return false;
  // A value that is not a string is dumped as text, so 5 becomes "5", matches no kind and ends in
  // the unknown-shape message.
  const std::string k = kind->is_string() ? kind->get<std::string>() : kind->dump();
  if (k == "roundedRect") {
    out.kind = Shape::Kind::RoundedRect;
    return r.rect("rect", out.rect) && r.number("radius", out.radius) && r.color(out.color);
  }
  if (k == "circle") {
    out.kind = Shape::Kind::Circle;
    return r.point("centre", out.a) && r.number("radius", out.radius) && r.color(out.color);
  }
  if (k == "ring") {
    out.kind = Shape::Kind::Ring;
    return r.point("centre", out.a) && r.number("radius", out.radius) &&
           r.number("thickness", out.thickness) && r.color(out.color);
  }
  if (k == "polygon") {
    out.kind = Shape::Kind::Polygon;
    return r.points("points", out.points) && r.color(out.color);
  }
  if (k == "line") {
    out.kind = Shape::Kind::Line;
    return r.point("from", out.a) && r.point("to", out.b) && r.number("thickness", out.thickness) &&
           r.color(out.color);
  }
  return r.fail("shape", fmt::format("unknown shape {} (known: roundedRect, circle, ring, "
                                     "polygon, line)",
                                     kind->dump()));
}

// Must stay in step with readShape(): a new kind needs a branch in both, and each case may use
// just the fields its branch there has read.
void paintShape(SpritePainter& painter, const Shape& s) {
  switch (s.kind) {
    case Shape::Kind::RoundedRect:
      painter.fillRoundedRect(s.rect, s.radius, s.color);
      break;
    case Shape::Kind::Circle:
      painter.fillCircle(s.a, s.radius, s.color);
      break;
    case Shape::Kind::Ring:
      painter.ring(s.a, s.radius, s.thickness, s.color);
      break;
    case Shape::Kind::Polygon:
      painter.fillPolygon(s.points, s.color);
      break;
    case Shape::Kind::Line:
      painter.line(s.a, s.b, s.thickness, s.color);
      break;
  }
}

// One process-wide setting, returned by reference so that setPaintAhead() can write it and
// fromDocument() read it. It is a plain bool with no locking.
bool& paintAheadFlag() {
  static bool ahead = false;
  return ahead;
}

bool endsWith(std::string_view s, std::string_view tail) {
  // The length test comes first because the subtraction would wrap around for a string shorter
  // than the tail. The comparison is case-sensitive.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

// Validates the entire document before any texture is made, so a bad file yields null and an error
// instead of a half-painted picture.
std::shared_ptr<Sprite> SpriteFile::fromDocument(const SpriteJson& doc, const std::string& file,
                                                 std::string& error) {
  if (!doc.is_object()) {
    error = file + ": expected an object with \"size\" and \"shapes\"";
    return nullptr;
  }
  for (const auto& [key, value] : doc.items()) {
    // Unknown keys are refused so that a misspelling such as "shape" is named, instead of
    // surfacing as a missing list.
    if (key != "size" && key != "shapes") {
      error = fmt::format("{}: unknown key \"{}\" (expected \"size\" or \"shapes\")", file, key);
      return nullptr;
    }
  }
  const auto size = doc.find("size");
  // The find result is tested against end() before it is dereferenced. Whole numbers are required
  // as written: 32 passes and 32.0 does not.
  if (size == doc.end() || !size->is_array() || size->size() != 2 ||
      !(*size)[0].is_number_integer() || !(*size)[1].is_number_integer()) {
    error = file + ": \"size\": expected [width, height] in whole pixels";
    return nullptr;
  }
  const int w = (*size)[0].get<int>(), h = (*size)[1].get<int>();
  // The cap bounds the painter's buffer: 1024 by 1024 pixels of four 4-byte floats take 16 MiB
  // while painting.
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
    error =
        fmt::format("{}: \"size\": {} × {} is outside 1 to {} pixels a side", file, w, h, kMaxSide);
    return nullptr;
  }
  const auto shapes = doc.find("shapes");
  // An empty list is accepted and gives a fully transparent picture.
  if (shapes == doc.end() || !shapes->is_array()) {
    error = file + ": \"shapes\": expected a list of shapes";
    return nullptr;
  }
  // Sized in advance so that each shape is read into its own slot; file order is kept because it
  // is also the painting order.
  std::vector<Shape> parsed(shapes->size());
  for (size_t i = 0; i < shapes->size(); ++i) {
    if (!readShape((*shapes)[i], fmt::format("{}: shapes[{}]", file, i), parsed[i], error))
      return nullptr;
  }
  // Every check is done: what is left cannot fail, and is done when the picture is first
  // needed (or beside the loading, see setPaintAhead).
  auto paint = [w, h, parsed = std::move(parsed)] {
    // The lambda owns its size and shapes by value, so it can run after this function has returned
    // or on another thread. The painter lives inside the call, and its float buffer is released
    // once the bytes are made.
    SpritePainter painter(w, h);
    for (const Shape& shape : parsed) paintShape(painter, shape);
    return painter.rgba8();
  };
  // The flag is read at this moment, so changing it later does not affect this texture.
  auto texture = Texture::painted(w, h, std::move(paint), paintAheadFlag(), error);
  if (texture) texture->setName(file);
  // Works before anything is painted, because Sprite::create() looks at the texture's width and
  // height and not at its pixels. A null texture comes back as a null sprite and meets the failure
  // test below.
  auto sprite = Sprite::create(std::move(texture), file);
  if (!sprite) error = file + ": the picture could not be made";
  return sprite;
}

void SpriteFile::setPaintAhead(bool ahead) { paintAheadFlag() = ahead; }

// The ending picks the route: ".png" is located and decoded here, while any other path is treated
// as a JSON document and handed to fromDocument().
std::shared_ptr<Sprite> SpriteFile::load(const std::string& path, std::string& error) {
  if (endsWith(path, ".png")) {
    std::string relative;
    std::filesystem::path file;
    // locate() supplies both the file to open and the relative path, which becomes the sprite's
    // name.
    if (!Resources::locate(path, file, relative, error)) return nullptr;
    auto texture = Texture::loadPng(file.string(), error);
    return texture ? Sprite::create(std::move(texture), relative) : nullptr;
  }
  return Resources::loadAsset<Sprite, SpriteJson>(path, error, &fromDocument);
}

void SpriteFile::registerLoader() {
  // The loader forwards to load(), so sprites requested through it may be either kind of file.
  AssetLoaders::registerLoader<Sprite>(
      "sprite", [](const std::string& path, std::string& error) { return load(path, error); },
      "sprites");
}

}  // namespace engine
