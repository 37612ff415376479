// SPDX-License-Identifier: MIT
// The material file loader and its cache.
#include "engine/render/materials.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {

namespace {

using Json = nlohmann::json;

struct Cache {
  std::mutex mutex;
  std::string root;
  bool rootSet = false;
  std::map<std::string, std::shared_ptr<Material>, std::less<>> byPath;
};

Cache& cache() {
  static Cache c;
  return c;
}

std::string normalise(std::string_view path) {
  return std::filesystem::path(path).lexically_normal().generic_string();
}

std::string describe(const Json& j) {
  std::string s = j.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// Reads a colour value; false with the reason when it is not one.
bool readColor(const Json& j, Color& out, std::string& why) {
  if (j.is_string()) {
    if (auto c = parseHexColor(j.get<std::string>())) {
      out = *c;
      return true;
    }
  } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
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
  why = fmt::format("expected a colour (\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]), got {}",
                    describe(j));
  return false;
}

class Parser {
 public:
  Parser(std::string_view source, std::string& error) : _source(source), _error(error) {}

  bool fail(std::string_view field, std::string_view why) {
    _error = fmt::format("{}: field \"{}\": {}", _source, field, why);
    return false;
  }

  bool boolean(const Json& j, std::string_view field, bool& out) {
    if (!j.is_boolean())
      return fail(field, fmt::format("expected true or false, got {}", describe(j)));
    out = j.get<bool>();
    return true;
  }

  bool color(const Json& j, std::string_view field, Color& out) {
    std::string why;
    return readColor(j, out, why) || fail(field, why);
  }

  std::shared_ptr<Material> run(std::string_view text) {
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
      _error = fmt::format("{}: not valid JSON", _source);
      return nullptr;
    }
    if (!doc.is_object()) {
      _error = fmt::format("{}: expected a JSON object, got {}", _source, describe(doc));
      return nullptr;
    }
    auto m =
        std::make_shared<Material>(std::filesystem::path(std::string(_source)).stem().string());
    for (const auto& [key, value] : doc.items()) {
      if (!field(*m, key, value)) return nullptr;
    }
    return m;
  }

 private:
  bool field(Material& m, const std::string& key, const Json& value) {
    if (key == "name") {
      if (!value.is_string())
        return fail(key, fmt::format("expected a string, got {}", describe(value)));
      m.setName(value.get<std::string>());
    } else if (key == "type") {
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
      std::string why;
      auto t = Texture::loadPng(
          (std::filesystem::path(Materials::assetRoot()) / value.get<std::string>()).string(), why);
      if (!t) return fail(key, why);
      m.setTexture(std::move(t));
    } else if (key == "colors") {
      if (!value.is_object())
        return fail(key, fmt::format("expected an object of colours, got {}", describe(value)));
      for (const auto& [name, v] : value.items()) {
        Color c;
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

void Materials::setAssetRoot(std::string root) {
  std::lock_guard lock(cache().mutex);
  cache().root = std::move(root);
  cache().rootSet = true;
}

const std::string& Materials::assetRoot() {
  Cache& c = cache();
  if (!c.rootSet) {
    const char* env = std::getenv("HR_ASSETS");
    c.root = env && *env ? env : "assets";
    c.rootSet = true;
  }
  return c.root;
}

std::shared_ptr<Material> Materials::parse(std::string_view text, std::string_view source,
                                           std::string& error) {
  return Parser(source, error).run(text);
}

std::shared_ptr<Material> Materials::load(std::string_view path, std::string& error) {
  const std::string key = normalise(path);
  {
    std::lock_guard lock(cache().mutex);
    auto it = cache().byPath.find(key);
    if (it != cache().byPath.end()) return it->second;
  }
  std::filesystem::path file = std::filesystem::path(assetRoot()) / key;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = fmt::format("{}: cannot open material file ({})", key, file.string());
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto m = parse(text.str(), key, error);
  if (!m) return nullptr;
  std::lock_guard lock(cache().mutex);
  // Another thread may have loaded it meanwhile: keep the first so sharing holds.
  auto [it, inserted] = cache().byPath.emplace(key, m);
  return it->second;
}

void Materials::add(std::string_view path, std::shared_ptr<Material> material) {
  std::lock_guard lock(cache().mutex);
  cache().byPath[normalise(path)] = std::move(material);
}

std::string Materials::pathOf(const Material* material) {
  std::lock_guard lock(cache().mutex);
  for (const auto& [path, m] : cache().byPath) {
    if (m.get() == material) return path;
  }
  return {};
}

void Materials::clearCache() {
  std::lock_guard lock(cache().mutex);
  cache().byPath.clear();
}

}  // namespace engine
