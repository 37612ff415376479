// SPDX-License-Identifier: MIT
// Opening a web address in the system browser, never through a shell.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Empty when `url` is an http or https address that is safe to hand to the system:
// a host after the scheme, printable ASCII only (anything else must be percent-encoded),
// none of the characters that URLs never carry unencoded, at most kMaxWebAddressLength.
// Otherwise what is wrong with it.
inline constexpr size_t kMaxWebAddressLength = 2048;
std::string webAddressProblem(std::string_view url);
inline bool isWebAddress(std::string_view url) { return webAddressProblem(url).empty(); }

// open() is non-virtual so that every implementation refuses the same addresses and
// every opened one reaches the event log. Main thread only.
class Browser {
 public:
  Browser() = default;
  virtual ~Browser() = default;
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  // False, with a warning in the log and nothing opened, for anything but a web address
  // (file:, javascript:, a bare path, an option-like "-x"...). True when it was handed on.
  bool open(const std::string& url);

  // The browser game code uses: the one set, or one that opens nothing.
  static Browser& current();
  static Browser* currentOverride();
  static void setCurrent(Browser* browser);  // not owned; null puts the fallback back

 protected:
  // Only ever called with a web address.
  virtual void onOpen(const std::string& url) = 0;
};

}  // namespace engine
