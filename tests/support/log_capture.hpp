// SPDX-License-Identifier: MIT
// Captures log lines for a test's lifetime, so that expected errors can be asserted and
// unexpected ones found.
#pragma once

#include <string>
#include <vector>

#include "engine/core/log.hpp"

namespace engine::test {

class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string message;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& lines() const { return _lines; }
  // Lines at warning level or above.
  std::vector<std::string> problems() const;
  bool contains(const std::string& fragment) const;
  void clear() { _lines.clear(); }

 private:
  int _id;
  std::vector<Line> _lines;
};

}  // namespace engine::test
