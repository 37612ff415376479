// SPDX-License-Identifier: MIT
// Builds detached object trees from scene and template documents (the format is in
// README.md). A document builds completely or not at all; the reason names the file, the
// object's path and the field.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/data/data_context.hpp"
#include "engine/data/object_cloner.hpp"

namespace engine {

class SceneLoader {
 public:
  // JSON text to a document; `file` names it in the message.
  static bool parse(std::string_view text, const std::string& file, Json& doc, std::string& error);
  // The roots a scene document describes, appended to `roots` only on success.
  static bool build(const Json& doc, const std::string& file,
                    std::vector<std::unique_ptr<GameObject>>& roots, std::string& error);
  // A scene file by its path under the assets folder ("scenes/level_01.json").
  static bool loadFile(std::string_view path, std::vector<std::unique_ptr<GameObject>>& roots,
                       std::string& error);
  // A template's root; `path` is the template's file under the assets folder. `fieldsSet`,
  // when given, gets every field value the file (and the templates inside it) set, in order.
  static bool buildTemplate(const Json& doc, const std::string& path,
                            std::unique_ptr<GameObject>& root, std::string& error,
                            std::vector<FieldSet>* fieldsSet = nullptr);
  // A template holds exactly one root object.
  static bool checkTemplateShape(const Json& doc, const std::string& file, std::string& error);
};

}  // namespace engine
