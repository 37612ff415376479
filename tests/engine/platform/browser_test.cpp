// SPDX-License-Identifier: MIT
// The browser: only web addresses are opened, every opened one reaches the event log, and
// headless desktop runs open nothing.
#include "engine/platform/browser.hpp"

#include <gtest/gtest.h>

#include "engine/platform/desktop_browser.hpp"
#include "engine/platform/recording_browser.hpp"
#include "engine/platform/scoped_current.hpp"
#include "tests/engine/platform/platform_test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace engine {
namespace {

using test::EventCapture;

// Feeds good and bad addresses to webAddressProblem() and to Browser::open(), and checks the
// return value, the warning, the event log and what the browser was handed. The tests reach open()
// through a recording browser, a headless desktop browser and the fallback, so the same refusals
// must hold for each. A refused address gives false and one warning; an accepted one gives true
// and one event, even where nothing is really opened.
TEST(Browser, RefusesAnythingButAWebAddress) {
  struct Case {
    // A std::string, not a C string, because one case holds a NUL byte in its middle.
    std::string url;
    // Both the exact answer of webAddressProblem() and a part of the logged warning.
    const char* problem;
  };
  // The NUL case passes its length, 27 characters of address plus the NUL and the x making 29, or
  // the string would end at the NUL. The last case adds kMaxWebAddressLength letters to those 27
  // characters, which puts it over the limit.
  const Case cases[] = {
      {"", "empty address"},
      {"file:///etc/passwd", "not an http or https address"},
      {"javascript:alert(1)", "not an http or https address"},
      {"ftp://hooprunner.example/", "not an http or https address"},
      {"hooprunner.example/privacy", "not an http or https address"},
      {"--help", "not an http or https address"},
      {"/usr/bin/xterm", "not an http or https address"},
      {"http:/hooprunner.example", "not an http or https address"},
      {"http://", "has no host name"},
      {"https:///privacy", "has no host name"},
      {"https://user@/privacy", "has no host name"},
      {"https://hooprunner.example/a b", "holds a space, a control or a non-ASCII character"},
      {"https://hooprunner.example/\n--x", "holds a space, a control or a non-ASCII character"},
      {"https://hooprunner.example/caf\xc3\xa9",
       "holds a space, a control or a non-ASCII character"},
      {std::string("https://hooprunner.example/\0x", 29),
       "holds a space, a control or a non-ASCII character"},
      {"https://hooprunner.example/\"$(reboot)\"", "holds the character '\"'"},
      {"https://hooprunner.example/`id`", "holds the character '`'"},
      {"https://hooprunner.example/a|b", "holds the character '|'"},
      {"https://hooprunner.example/" + std::string(kMaxWebAddressLength, 'a'),
       "longer than 2048 characters"},
  };
  RecordingBrowser browser;
  ScopedCurrent<Browser> use(browser);
  for (const Case& c : cases) {
    // Cut to 60 characters so that the over-long address does not flood the failure output.
    SCOPED_TRACE(c.url.substr(0, 60));
    EXPECT_EQ(webAddressProblem(c.url), c.problem);
    // The captures are made afresh for each case, so the count of one problem is that of this
    // address alone.
    test::LogCapture log;
    EventCapture events("browser");
    EXPECT_FALSE(Browser::current().open(c.url));
    std::vector<std::string> problems = log.problems();
    // An assert, because problems[0] is read next.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    // The warning stays one printable line whatever the address held.
    for (char ch : problems[0]) EXPECT_GE(static_cast<unsigned char>(ch), 0x20);
    EXPECT_TRUE(events.lines().empty());
  }
  EXPECT_TRUE(browser.opened().empty());
}

TEST(Browser, OpensWebAddressesAndLogsThem) {
  // An upper-case scheme, a port, a query, a percent escape, a fragment and a user name are all
  // allowed.
  const std::string urls[] = {
      "https://hooprunner.example/privacy",
      "http://hooprunner.example/terms",
      "HTTPS://HoopRunner.example:8443/p?lang=en&x=%20#top",
      "https://user@hooprunner.example/",
  };
  RecordingBrowser browser;
  ScopedCurrent<Browser> use(browser);
  EventCapture events("browser");
  test::LogCapture log;
  for (const std::string& url : urls) EXPECT_TRUE(Browser::current().open(url)) << url;
  // The addresses must arrive unchanged and in order, with their upper-case letters kept.
  EXPECT_EQ(browser.opened(), std::vector<std::string>(std::begin(urls), std::end(urls)));
  ASSERT_EQ(events.lines().size(), std::size(urls));
  EXPECT_EQ(events.lines()[0], (Json{{"url", "https://hooprunner.example/privacy"}}));
  EXPECT_TRUE(log.problems().empty());
}

TEST(DesktopBrowser, HeadlessRunsOpenNothing) {
  DesktopBrowser browser(true);
  EventCapture events("browser");
  // True means accepted, not shown: the headless browser puts the address in notOpened() instead.
  EXPECT_TRUE(browser.open("https://hooprunner.example/privacy"));
  EXPECT_FALSE(browser.open("file:///etc/passwd"));
  EXPECT_EQ(browser.notOpened(), std::vector<std::string>{"https://hooprunner.example/privacy"});
  EXPECT_EQ(events.lines().size(), 1u);
}

TEST(Browser, FallbackOpensNothingButStillRefusesAndLogs) {
  // An override left behind by another test would make this test something other than the
  // fallback.
  ASSERT_EQ(Browser::currentOverride(), nullptr);
  EventCapture events("browser");
  test::LogCapture log;
  EXPECT_TRUE(Browser::current().open("https://hooprunner.example/terms"));
  EXPECT_FALSE(Browser::current().open("mailto:a@b.example"));
  EXPECT_EQ(events.lines().size(), 1u);
  EXPECT_EQ(log.problems().size(), 1u);
}

}  // namespace
}  // namespace engine
