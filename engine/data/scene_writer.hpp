// SPDX-License-Identifier: MIT
// Writes object trees (live or detached) back in the scene format, so that a saved scene
// loads into the same objects, components and field values.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/data/data_context.hpp"

namespace engine {

class SceneWriter {
 public:
  // Every object gets an id; references are written by id. Template instances are written
  // expanded. What cannot be written (an unregistered component, a reference to an object
  // outside `roots`) is left out and described in `problems`.
  static Json write(const std::vector<const GameObject*>& roots,
                    std::vector<std::string>* problems = nullptr);
  static bool writeFile(const std::filesystem::path& file,
                        const std::vector<const GameObject*>& roots, std::string& error,
                        std::vector<std::string>* problems = nullptr);
};

}  // namespace engine
