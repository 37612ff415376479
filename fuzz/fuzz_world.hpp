// SPDX-License-Identifier: MIT
// What every fuzz target starts from: an engine with every engine and game type registered,
// and a scratch copy of the assets (HR_FUZZ_ASSETS, or the source tree's) as the assets
// folder with its layer table in use, so that what an input names is there and nothing an
// input writes touches the real files. Only errors are logged.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/type_registration.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/data/layer_names.hpp"
#include "engine/data/resources.hpp"
#include "game/game_registration.hpp"

namespace fuzz {

namespace fs = std::filesystem;

// A finding: libFuzzer keeps the input that led here.
[[noreturn]] inline void die(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

// Once per process, from LLVMFuzzerInitialize. `name` keeps the targets' scratch folders
// apart; `extra` are folders copied into the scratch assets besides the real ones (source,
// place under the assets folder). Returns the scratch assets folder.
inline fs::path prepareWorld(const std::string& name,
                             const std::vector<std::pair<fs::path, fs::path>>& extra = {}) {
  // Components look for the engine when they are made; it lives as long as the process.
  static engine::Engine engine;
  engine::registerEngineTypes();
  game::registerGameTypes();
  const char* dir = std::getenv("HR_FUZZ_ASSETS");
  const fs::path real = dir ? dir : HR_SOURCE_DIR "/assets";
  static const fs::path scratch =
      fs::temp_directory_path() / (name + "_" + std::to_string(getpid()));
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  const fs::path assets = scratch / "assets";
  fs::copy(real, assets, fs::copy_options::recursive);
  for (const auto& [from, to] : extra) fs::copy(from, assets / to, fs::copy_options::recursive);
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(scratch, ec);
  });
  engine::Resources::setAssetsDirectory(assets);
  std::string error;
  engine::LayerNames layers;
  if (!layers.loadFile(assets / "layers.json", error)) die("layers.json", error);
  engine::LayerNames::current() = layers;
  engine::Log::setConsoleLevel(engine::LogLevel::Error);
  return assets;
}

}  // namespace fuzz
