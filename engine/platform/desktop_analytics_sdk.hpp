// SPDX-License-Identifier: MIT
// The analytics SDK on a desktop: one JSON line per call appended to a file in the data
// directory, for the studio to read after a play session.
#pragma once

#include <cstdio>
#include <string>

#include "engine/platform/analytics_sdk.hpp"

namespace engine {

// Lines look like {"call":"progression","status":"Start","label1":"1.0.0","label2":"00000"}.
// The file is opened for appending on the first call and kept open; each line is flushed,
// so a killed run keeps every line written. A file that cannot be written is reported once
// in the log and the game goes on (the event log still has every call).
class DesktopAnalyticsSdk final : public AnalyticsSdk {
 public:
  // <dataDir>/analytics.jsonl
  static std::string defaultPath(const std::string& dataDir);

  explicit DesktopAnalyticsSdk(std::string path);
  ~DesktopAnalyticsSdk() override;

  const std::string& path() const { return _path; }
  // False once the file could not be opened or written.
  bool writable() const { return !_failed; }

 protected:
  void onInitialize() override;
  void onProgression(ProgressionStatus status, const std::string& label1,
                     const std::string& label2) override;

 private:
  void append(const std::string& line);

  std::string _path;
  std::FILE* _file = nullptr;
  bool _failed = false;
};

}  // namespace engine
