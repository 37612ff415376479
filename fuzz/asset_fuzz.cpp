// SPDX-License-Identifier: MIT
// libFuzzer target for every other asset kind: templates, materials, clips, controllers,
// environment and steering settings, the platform config. An input is a folder name on its
// first line ("materials", "prefabs", ...) and the file's text after it; the text is written
// under that folder of a scratch copy of the assets and read through the kind's own loader,
// as a scene field or --validate would. It must be refused with a message naming the file or
// load; a template that loads must also build and clone.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/app/type_registration.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/layer_names.hpp"
#include "engine/data/object_cloner.hpp"
#include "engine/data/resources.hpp"
#include "game/game_registration.hpp"

namespace {

namespace fs = std::filesystem;

fs::path& scratch() {
  static fs::path dir;
  return dir;
}

[[noreturn]] void die(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

void removeScratch() {
  std::error_code ec;
  fs::remove_all(scratch(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static engine::Engine engine;
  engine::registerEngineTypes();
  game::registerGameTypes();
  const char* dir = std::getenv("HR_FUZZ_ASSETS");
  const fs::path assets = dir ? dir : HR_SOURCE_DIR "/assets";
  // A copy, so that what an input names (a controller's clips, a template's templates) is
  // there, and nothing an input writes touches the real files.
  scratch() = fs::temp_directory_path() / ("hr_asset_fuzz_" + std::to_string(getpid()));
  fs::remove_all(scratch());
  fs::create_directories(scratch());
  fs::copy(assets, scratch() / "assets", fs::copy_options::recursive);
  std::atexit(removeScratch);
  engine::Resources::setAssetsDirectory(scratch() / "assets");
  std::string error;
  engine::LayerNames layers;
  if (!layers.loadFile(scratch() / "assets" / "layers.json", error)) die("layers.json", error);
  engine::LayerNames::current() = layers;
  engine::Log::setConsoleLevel(engine::LogLevel::Error);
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
    std::ofstream out(scratch() / "assets" / relative, std::ios::binary | std::ios::trunc);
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
