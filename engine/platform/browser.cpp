// SPDX-License-Identifier: MIT
#include "engine/platform/browser.hpp"

#include <cctype>
#include <cstdio>

#include "engine/core/event_log.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {

// Checks an address before it is handed to a browser and says in words what is wrong with a bad
// one. Browser::open runs that check first, logs a warning and stops on a problem, and otherwise
// writes the event-log line and calls the implementation's hook. The global pointer selects the
// implementation; while it is null, a browser that opens nothing is used.
class NullBrowser final : public Browser {
 protected:
  void onOpen(const std::string&) override {}
};

Browser* g_current = nullptr;

// Only `text` is lowered, so `prefix` must already be in lower case. The cast matters because
// std::tolower is undefined for negative char values.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// A refused address can hold anything; keep the log line short and printable.
std::string printable(std::string_view text) {
  std::string out;
  // An escaped byte takes four characters, so 120 input bytes give at most 480, plus the dots.
  for (char c : text.substr(0, 120)) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  if (text.size() > 120) out += "...";
  return out;
}

}  // namespace

std::string webAddressProblem(std::string_view url) {
  if (url.empty()) return "empty address";
  if (url.size() > kMaxWebAddressLength) {
    return "longer than " + std::to_string(kMaxWebAddressLength) + " characters";
  }
  size_t schemeLength = 0;
  if (startsWithNoCase(url, "https://")) {
    schemeLength = 8;
  } else if (startsWithNoCase(url, "http://")) {
    schemeLength = 7;
  } else {
    return "not an http or https address";
  }
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) return "holds a space, a control or a non-ASCII character";
    static constexpr std::string_view kNeverUnencoded = "\"<>\\^`{|}";
    if (kNeverUnencoded.find(c) != std::string_view::npos) {
      return std::string("holds the character '") + c + "'";
    }
  }
  std::string_view rest = url.substr(schemeLength);
  size_t hostEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, hostEnd);
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  if (authority.empty() || authority.front() == ':' || authority.front() == '.') {
    return "has no host name";
  }
  return {};
}

bool Browser::open(const std::string& url) {
  if (std::string problem = webAddressProblem(url); !problem.empty()) {
    Log::warn("Browser: not opening \"{}\": {}", printable(url), problem);
    return false;
  }
  EventLog::write("browser", {{"url", url}});
  onOpen(url);
  return true;
}

Browser& Browser::current() {
  static NullBrowser fallback;
  return g_current ? *g_current : fallback;
}

Browser* Browser::currentOverride() { return g_current; }

void Browser::setCurrent(Browser* browser) { g_current = browser; }

}  // namespace engine
