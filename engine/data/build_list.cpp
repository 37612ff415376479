// SPDX-License-Identifier: MIT
#include "engine/data/build_list.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <set>

#include "engine/data/asset_path.hpp"
#include "engine/data/scene_loader.hpp"

namespace engine {

namespace {
// Turns build.json into the scene list, reporting as many problems as it can in one run. read()
// stops at the first failure while finding, reading and parsing the file, then hands the document
// to parse(), which goes on past a bad entry to the next. `scenes` is replaced only when no
// problem was added, so after a false return it still holds what the caller passed in. Messages
// name files through displayOf, which puts the assets folder's own name in front.
std::string displayOf(const std::filesystem::path& assetsDir, const std::string& rel) {
  std::filesystem::path dir = assetsDir.lexically_normal();
  std::string last = dir.filename().string();
  // A trailing slash leaves an empty filename: for "game/assets/" the parent path is
  // "game/assets", which yields "assets".
  if (last.empty()) last = dir.parent_path().filename().string();
  return last.empty() || last == "." ? rel : last + "/" + rel;
}
}  // namespace

bool BuildList::read(const std::filesystem::path& assetsDir, std::vector<SceneInfo>& scenes,
                     std::vector<std::string>& errors) {
  const std::string file = displayOf(assetsDir, "build.json");
  std::string text, error;
  std::error_code ec;
  if (!std::filesystem::exists(assetsDir / "build.json", ec)) {
    errors.push_back(fmt::format("{}: missing; it lists the scenes of the build", file));
    return false;
  }
  std::filesystem::path checked;
  if (!resolveInside(assetsDir, "build.json", checked, error) ||
      !readTextFile(checked, text, error)) {
    errors.push_back(fmt::format("{}: {}", file, error));
    return false;
  }
  Json doc;
  if (!SceneLoader::parse(text, file, doc, error)) {
    errors.push_back(error);
    return false;
  }
  return parse(doc, file, assetsDir, scenes, errors);
}

bool BuildList::parse(const Json& doc, const std::string& file,
                      const std::filesystem::path& assetsDir, std::vector<SceneInfo>& scenes,
                      std::vector<std::string>& errors) {
  // The caller's vector may already hold lines, so success is judged by growth, not by emptiness.
  const size_t before = errors.size();
  auto it = doc.is_object() ? doc.find("scenes") : doc.end();
  if (!doc.is_object() || it == doc.end() || !it->is_array() || it->empty()) {
    errors.push_back(
        fmt::format("{}: expected {{\"scenes\": [{{\"name\", \"path\"}}, ...]}} "
                    "with at least the boot scene",
                    file));
    return false;
  }
  for (auto k = doc.begin(); k != doc.end(); ++k) {
    if (k.key() != "scenes") errors.push_back(fmt::format("{}: unknown key \"{}\"", file, k.key()));
  }
  std::vector<SceneInfo> out;
  std::set<std::string> names;
  for (size_t i = 0; i < it->size(); ++i) {
    const Json& s = (*it)[i];
    auto bad = [&](const std::string& why) {
      errors.push_back(fmt::format("{}: scene {}: {}", file, i, why));
    };
    if (!s.is_object()) {
      bad("expected {\"name\", \"path\"}");
      continue;
    }
    auto n = s.find("name");
    auto p = s.find("path");
    if (n == s.end() || !n->is_string() || n->get<std::string>().empty()) {
      bad("\"name\": expected a scene name");
      continue;
    }
    if (p == s.end() || !p->is_string()) {
      bad("\"path\": expected a file under assets/");
      continue;
    }
    for (auto k = s.begin(); k != s.end(); ++k) {
      if (k.key() != "name" && k.key() != "path") bad(fmt::format("unknown key \"{}\"", k.key()));
    }
    const std::string name = n->get<std::string>();
    // No `continue` here: the path is still checked, so one run reports both the repeated name and
    // a bad path.
    if (!names.insert(name).second) bad(fmt::format("the name \"{}\" is used twice", name));
    std::string rel, error;
    // No default extension is passed, so "scenes/main" is looked up as written.
    if (!checkAssetPath(p->get<std::string>(), rel, error)) {
      bad(fmt::format("\"path\": {}", error));
      continue;
    }
    std::filesystem::path full;
    std::error_code ec;
    // resolveInside accepts a file that does not exist, so the is_regular_file test after it is
    // what catches a miss, and a folder too.
    if (!resolveInside(assetsDir, rel, full, error)) {
      bad(fmt::format("\"path\": {}", error));
    } else if (!std::filesystem::is_regular_file(full, ec)) {
      bad(fmt::format("\"path\": no scene file at {}", displayOf(assetsDir, rel)));
    }
    // An entry with a reported problem may land here too; the count check below then discards the
    // whole list.
    out.push_back(SceneInfo{name, rel});
  }
  if (errors.size() != before) return false;
  scenes = std::move(out);
  return true;
}

}  // namespace engine
