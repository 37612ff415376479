// SPDX-License-Identifier: MIT
// The material file loader and its cache.
#include "engine/render/materials.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.hpp"
#include "engine/data/resources.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"

namespace engine {

namespace {

using MaterialJson = nlohmann::json;

// Turns material JSON into Material objects and swaps private copies into a hierarchy. Both parse
// and load end in Parser::run, which starts from a default Material and passes each member of the
// document to field(); that checks the value and applies it through a setter. The first bad member
// ends the run with null and a message, so no half-read material gets out. Caching and paths are
// left to Resources.
std::string describe(const MaterialJson& j) {
  std::string s = j.dump();
  // A dump over 40 bytes keeps its first 37 and gains "...", so a message quotes at most 40 bytes
  // of a value.
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// Reads a colour value; false with the reason when it is not one.
bool readColor(const MaterialJson& j, Color& out, std::string& why) {
  if (j.is_string()) {
    if (auto c = parseHexColor(j.get<std::string>())) {
      out = *c;
      return true;
    }
  } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Alpha starts at 1, so [1, 0.5, 0] reads as opaque (1, 0.5, 0, 1). The local colour keeps
    // `out` untouched when a later element is not a number.
    Color c{0, 0, 0, 1};
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) {
        ok = false;
        break;
      }
      c[static_cast<int>(i)] = j[i].get<float>();
    }
    if (ok) {
      out = c;
      return true;
    }
  }
  // A malformed hex string, an array of the wrong length or with a non-number in it, and every
  // other JSON type all end up here.
  why = fmt::format("expected a colour (\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]), got {}",
                    describe(j));
  return false;
}

// Serves one document. It keeps only a view of the source name and a reference to the caller's
// error string, so both must outlive it.
class Parser {
 public:
  Parser(std::string_view source, std::string& error) : _source(source), _error(error) {}

  // The result is always false, so a caller can report and leave in one statement: return
  // fail(...).
  bool fail(std::string_view field, std::string_view why) {
    _error = fmt::format("{}: field \"{}\": {}", _source, field, why);
    return false;
  }

  bool boolean(const MaterialJson& j, std::string_view field, bool& out) {
    if (!j.is_boolean())
      return fail(field, fmt::format("expected true or false, got {}", describe(j)));
    out = j.get<bool>();
    return true;
  }

  bool color(const MaterialJson& j, std::string_view field, Color& out) {
    std::string why;
    // fail() runs only when readColor() has returned false and filled `why`.
    return readColor(j, out, why) || fail(field, why);
  }

  std::shared_ptr<Material> run(const MaterialJson& doc) {
    if (!doc.is_object()) {
      _error = fmt::format("{}: expected a JSON object, got {}", _source, describe(doc));
      return nullptr;
    }
    // The file's stem is the default name, so "props/gold.json" gives "gold"; a "name" member
    // replaces it.
    auto m =
        std::make_shared<Material>(std::filesystem::path(std::string(_source)).stem().string());
    // nlohmann::json objects iterate in key order, not file order. "color" therefore comes before
    // "colors", and a "_Color" entry inside "colors" wins over "color".
    for (const auto& [key, value] : doc.items()) {
      if (!field(*m, key, value)) return nullptr;
    }
    return m;
  }

 private:
  bool field(Material& m, const std::string& key, const MaterialJson& value) {
    if (key == "name") {
      if (!value.is_string())
        return fail(key, fmt::format("expected a string, got {}", describe(value)));
      m.setName(value.get<std::string>());
    } else if (key == "type") {
      // A value that is not a string becomes "", which matches neither name and so gets the same
      // error as a misspelt type.
      std::string t = value.is_string() ? value.get<std::string>() : "";
      if (t == "standard") {
        m.setType(MaterialType::Standard);
      } else if (t == "sky") {
        m.setType(MaterialType::Sky);
      } else {
        return fail(key, fmt::format("expected \"standard\" or \"sky\", got {}", describe(value)));
      }
    } else if (key == "color") {
      Color c;
      if (!color(value, key, c)) return false;
      m.setColor(c);
    } else if (key == "emission") {
      Color c;
      if (!color(value, key, c)) return false;
      m.setEmission(c);
    } else if (key == "lit" || key == "transparent" || key == "doubleSided" ||
               key == "receiveShadows") {
      // The four flags share one type check; the key then picks the setter.
      bool b = false;
      if (!boolean(value, key, b)) return false;
      if (key == "lit") m.setLit(b);
      if (key == "transparent") m.setTransparent(b);
      if (key == "doubleSided") m.setDoubleSided(b);
      if (key == "receiveShadows") m.setReceiveShadows(b);
    } else if (key == "castShadows") {
      std::string c = value.is_string() ? value.get<std::string>() : "";
      if (c == "on") {
        m.setCastShadows(ShadowCasting::On);
      } else if (c == "blob") {
        m.setCastShadows(ShadowCasting::Blob);
      } else if (c == "off") {
        m.setCastShadows(ShadowCasting::Off);
      } else {
        return fail(key,
                    fmt::format("expected \"on\", \"blob\" or \"off\", got {}", describe(value)));
      }
    } else if (key == "texture") {
      if (!value.is_string())
        return fail(key, fmt::format("expected a file path, got {}", describe(value)));
      // A texture is an asset like any other: it stays inside the folder.
      std::string why, relative;
      std::filesystem::path file;
      // `why` is filled by whichever step fails, locating the file or decoding it. Either failure
      // refuses the whole material rather than leaving it untextured.
      if (!Resources::locate(value.get<std::string>(), file, relative, why)) return fail(key, why);
      auto t = Texture::loadPng(file.string(), why);
      if (!t) return fail(key, why);
      m.setTexture(std::move(t));
    } else if (key == "colors") {
      if (!value.is_object())
        return fail(key, fmt::format("expected an object of colours, got {}", describe(value)));
      for (const auto& [name, v] : value.items()) {
        Color c;
        // The dotted name points the message at the entry itself, such as "colors._SkyColor".
        if (!color(v, key + "." + name, c)) return false;
        m.setColor(name, c);
      }
    } else if (key == "floats") {
      if (!value.is_object())
        return fail(key, fmt::format("expected an object of numbers, got {}", describe(value)));
      for (const auto& [name, v] : value.items()) {
        if (!v.is_number())
          return fail(key + "." + name, fmt::format("expected a number, got {}", describe(v)));
        m.setFloat(name, v.get<float>());
      }
    } else {
      return fail(key,
                  "unknown field (known: name, type, color, emission, lit, transparent, "
                  "doubleSided, castShadows, receiveShadows, texture, colors, floats)");
    }
    return true;
  }

  std::string_view _source;
  std::string& _error;
};

}  // namespace

// Nothing is cached here: each successful call makes a new Material, and `source` serves for
// messages and the default name.
std::shared_ptr<Material> Materials::parse(std::string_view text, std::string_view source,
                                           std::string& error) {
  MaterialJson doc;
  if (!parseJsonDocument(text, std::string(source), doc, error)) return nullptr;
  return Parser(source, error).run(doc);
}

std::shared_ptr<Material> Materials::load(std::string_view path, std::string& error) {
  // The lambda only converts a parsed document; Resources finds the file and keeps the shared
  // result.
  return Resources::loadAsset<Material, MaterialJson>(
      path, error, [](const MaterialJson& doc, const std::string& file, std::string& why) {
        return Parser(file, why).run(doc);
      });
}

void Materials::add(std::string_view path, std::shared_ptr<Material> material) {
  Resources::addAsset<Material>(path, std::move(material));
}

std::string Materials::pathOf(const Material* material) { return Resources::pathOf(material); }

std::shared_ptr<Material> Materials::instantiateUnder(GameObject& root,
                                                      const std::shared_ptr<Material>& shared) {
  if (!shared) return nullptr;
  // The clone is made before the search, so every match below receives this same object.
  std::shared_ptr<Material> copy = shared->clone();
  for (MeshRenderer* r : root.getComponentsInChildren<MeshRenderer>(true)) {
    const auto& slots = r->sharedMaterials();
    for (size_t i = 0; i < slots.size(); ++i) {
      // Slots match by pointer, not by look. With the asset in slots 0 and 2, both get the copy
      // and slot 1 keeps its material; a renderer already holding its own instance is left alone.
      if (slots[i] == shared) r->setMaterial(copy, i);
    }
  }
  for (ParticleSystem* ps : root.getComponentsInChildren<ParticleSystem>(true)) {
    // A particle system has a single material to compare, so no slot loop is needed.
    if (ps->sharedMaterial() == shared) ps->setSharedMaterial(copy);
  }
  return copy;
}

void Materials::clearCache() { Resources::clearCache<Material>(); }

}  // namespace engine
