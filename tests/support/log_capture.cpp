// SPDX-License-Identifier: MIT
#include "tests/support/log_capture.hpp"

namespace engine::test {

// Registers a log listener that copies every line it is handed into the capture's own list, which
// the two queries below scan from oldest to newest.
LogCapture::LogCapture() {
  _id = Log::addListener([this](LogLevel level, std::string_view message) {
    _lines.push_back({level, std::string(message)});
  });
}

// The listener holds `this`, so it has to be removed before `_lines` is destroyed.
LogCapture::~LogCapture() { Log::removeListener(_id); }

std::vector<std::string> LogCapture::problems() const {
  std::vector<std::string> out;
  for (const auto& l : _lines) {
    if (l.level >= LogLevel::Warning) out.push_back(l.message);
  }
  return out;
}

bool LogCapture::contains(const std::string& fragment) const {
  for (const auto& l : _lines) {
    if (l.message.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace engine::test
