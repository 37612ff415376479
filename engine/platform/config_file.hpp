// SPDX-License-Identifier: MIT
// Reading the platform's small JSON configuration files with messages that name the file.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace engine::detail {

// False with `error` ("<path>: no such file", "...: too large ...") when the file cannot
// be read whole.
bool readConfigFile(const std::string& path, size_t maxBytes, std::string& text,
                    std::string& error);
// False with `error` ("<name>: not valid JSON: ...", "<name>: must be a JSON object") unless
// `text` is a JSON object.
bool parseConfigObject(std::string_view text, std::string_view name, nlohmann::json& doc,
                       std::string& error);
// The value as a short text for messages: "\"abc\"", "12", "null", "an array".
std::string describeJson(const nlohmann::json& value);

}  // namespace engine::detail
