// SPDX-License-Identifier: MIT
// A browser for tests: keeps every address it was asked to open (refused ones never get
// here; Browser::open turns them away first).
#pragma once

#include <string>
#include <vector>

#include "engine/platform/browser.hpp"

namespace engine {

class RecordingBrowser final : public Browser {
 public:
  const std::vector<std::string>& opened() const { return _opened; }
  void clear() { _opened.clear(); }

 protected:
  void onOpen(const std::string& url) override { _opened.push_back(url); }

 private:
  std::vector<std::string> _opened;
};

}  // namespace engine
