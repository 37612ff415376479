// SPDX-License-Identifier: MIT
// The browser on a desktop: SDL hands the address to the system's browser (no shell);
// headless runs only note it, so tests and CI never open a window.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/browser.hpp"

namespace engine {

class DesktopBrowser final : public Browser {
 public:
  explicit DesktopBrowser(bool headless) : _headless(headless) {}

  bool headless() const { return _headless; }
  // What a headless run would have opened, in order.
  const std::vector<std::string>& notOpened() const { return _notOpened; }

 protected:
  void onOpen(const std::string& url) override;

 private:
  bool _headless;
  std::vector<std::string> _notOpened;
};

}  // namespace engine
