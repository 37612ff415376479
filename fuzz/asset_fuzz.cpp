// SPDX-License-Identifier: MIT
// libFuzzer target for every other asset kind: templates, materials, clips, controllers,
// environment and steering settings, the platform config. An input is a folder name on its
// first line ("materials", "prefabs", ...) and the file's text after it; the text is written
// under that folder of a scratch copy of the assets and read through the kind's own loader,
// as a scene field or --validate would. It must be refused with a message naming the file or
// load; a template that loads must also build and clone.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/data/asset_ref.hpp"
#include "engine/data/object_cloner.hpp"
#include "engine/data/resources.hpp"
#include "fuzz/fuzz_world.hpp"

namespace {

using fuzz::die;

// The scratch copy of the assets that inputs are written into.
std::filesystem::path& assets() {
  static std::filesystem::path dir;
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A copy, so that what an input names (a controller's clips, a template's templates) is
  // there, and nothing an input writes touches the real files.
  assets() = fuzz::prepareWorld("hr_asset_fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  const std::string folder(input.substr(0, newline));
  const std::string_view text = input.substr(newline + 1);

  const AssetLoaders::Kind* kind = nullptr;
  for (const AssetLoaders::Kind* k : AssetLoaders::kinds()) {
    if (!k->folder.empty() && k->folder == folder) kind = k;
  }
  if (!kind && folder != "prefabs") return 0;

  const std::string relative = folder + "/fuzz_input.json";
  {
    std::ofstream out(assets() / relative, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  // Each input is read afresh, not served from the cache of the one before.
  Resources::clearCache();
  const std::string file = Resources::displayName(relative);
  std::string error;
  if (kind) {
    if (!kind->load(relative, error)) {
      if (error.find(file) == std::string::npos && error.find(relative) == std::string::npos) {
        die(kind->name.c_str(), "message does not name the file: " + error);
      }
    }
    return 0;
  }
  bool missing = false;
  auto prefab = Resources::loadTemplate(relative, error, missing);
  if (!prefab) {
    if (missing) die("template", "the file just written reads as missing");
    if (error.find(file) == std::string::npos)
      die("template", "message does not name it: " + error);
    return 0;
  }
  std::unique_ptr<GameObject> root;
  if (!prefab->build(root, error)) {
    if (root) die("template", "a refused template left a root behind");
    return 0;
  }
  auto copy = ObjectCloner::clone(*root, error);
  if (!copy) die("clone", error);
  return 0;
}
