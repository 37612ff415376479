// SPDX-License-Identifier: MIT
#include "engine/platform/desktop_analytics_sdk.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/core/event_log.hpp"
#include "engine/core/log.hpp"

namespace engine {

// Appends analytics calls to a file as JSON, one object per line. Both hooks build a line and pass
// it to append(), which opens the file on first use and sets _failed at the first error; later
// lines are then dropped without another message.
std::string DesktopAnalyticsSdk::defaultPath(const std::string& dataDir) {
  return (std::filesystem::path(dataDir) / "analytics.jsonl").string();
}

DesktopAnalyticsSdk::DesktopAnalyticsSdk(std::string path) : _path(std::move(path)) {}

DesktopAnalyticsSdk::~DesktopAnalyticsSdk() {
  if (_file) std::fclose(_file);
}

void DesktopAnalyticsSdk::onInitialize() { append(Json{{"call", "initialize"}}.dump()); }

void DesktopAnalyticsSdk::onProgression(ProgressionStatus status, const std::string& label1,
                                        const std::string& label2) {
  Json line = {{"call", "progression"},
               {"status", progressionStatusName(status)},
               {"label1", label1},
               {"label2", label2}};
  // Labels come from the caller and may hold invalid UTF-8, on which a default dump() would throw;
  // replace substitutes U+FFFD instead.
  append(line.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void DesktopAnalyticsSdk::append(const std::string& line) {
  if (_failed) return;
  if (!_file) {
    _file = std::fopen(_path.c_str(), "ab");
    if (!_file) {
      _failed = true;
      Log::error("Analytics: cannot append to \"{}\" ({}); events are kept in the event log only",
                 _path, std::strerror(errno));
      return;
    }
  }
  std::string text = line + '\n';
  // fwrite may only fill the stream's buffer, so the flush is checked too: a full disk can first
  // show there.
  if (std::fwrite(text.data(), 1, text.size(), _file) != text.size() || std::fflush(_file) != 0) {
    _failed = true;
    Log::error("Analytics: writing \"{}\" failed ({}); events are kept in the event log only",
               _path, std::strerror(errno));
  }
}

}  // namespace engine
