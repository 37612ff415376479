// SPDX-License-Identifier: MIT
// The analytics SDK: event-log lines, the desktop JSON-lines file, the recording fake.
#include "engine/platform/analytics_sdk.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/desktop_analytics_sdk.hpp"
#include "engine/platform/recording_analytics_sdk.hpp"
#include "engine/platform/scoped_current.hpp"
#include "tests/engine/platform/platform_test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace engine {
namespace {

using test::EventCapture;

// Plays a fixed session of analytics calls against several SDKs and compares what each one leaves
// behind: event-log lines, a file or recorded calls. playSession() makes the calls and kExpected
// holds the matching JSON, so the two must be changed together. readLines() parses the desktop
// SDK's file one line at a time, and a file that cannot be opened gives an empty list rather than
// an error.
std::vector<Json> readLines(const std::string& path) {
  std::vector<Json> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
  return lines;
}

// One list serves for both the event log and the file, so the two outputs must carry the same keys
// and values.
const std::vector<Json> kExpected = {
    {{"call", "initialize"}},
    {{"call", "progression"}, {"status", "Start"}, {"label1", "1.0.0"}, {"label2", "00000"}},
    {{"call", "progression"}, {"status", "Fail"}, {"label1", "1.0.0"}, {"label2", "00000"}},
    {{"call", "progression"}, {"status", "Complete"}, {"label1", "1.0.0"}, {"label2", "00012"}},
};

void playSession(AnalyticsSdk& sdk) {
  sdk.initialize();
  sdk.progression(ProgressionStatus::Start, "1.0.0", "00000");
  sdk.progression(ProgressionStatus::Fail, "1.0.0", "00000");
  sdk.progression(ProgressionStatus::Complete, "1.0.0", "00012");
}

TEST(AnalyticsSdk, EveryCallWritesItsEventLogLine) {
  EventCapture analytics("analytics");
  playSession(AnalyticsSdk::current());  // even the fallback reports
  EXPECT_EQ(analytics.lines(), kExpected);
}

TEST(DesktopAnalyticsSdk, AppendsOneJsonLinePerCall) {
  test::ScratchDir dir;
  std::string path = DesktopAnalyticsSdk::defaultPath(dir.path().string());
  EXPECT_EQ(path, dir.file("analytics.jsonl"));
  {
    // The block closes the first SDK before the next one opens the same path.
    DesktopAnalyticsSdk sdk(path);
    EventCapture analytics("analytics");
    playSession(sdk);
    EXPECT_EQ(analytics.lines(), kExpected);
    // Flushed line by line: readable while the SDK still has the file open.
    EXPECT_EQ(readLines(path), kExpected);
  }
  {
    // A second session appends instead of replacing the first.
    DesktopAnalyticsSdk sdk(path);
    sdk.progression(ProgressionStatus::Start, "1.0.0", "00001");
  }
  std::vector<Json> lines = readLines(path);
  // Four lines from the first session and one from the second; index 4 is therefore the appended
  // one.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4]["label2"], "00001");
}

TEST(DesktopAnalyticsSdk, LabelsAreWrittenAsJsonWhateverTheyHold) {
  test::ScratchDir dir;
  DesktopAnalyticsSdk sdk(dir.file("analytics.jsonl"));
  // A newline written raw would split the record in two, and a raw quote or backslash would spoil
  // its JSON. One line that parses back to the same labels shows that they were escaped.
  sdk.progression(ProgressionStatus::Start, "a\"b\nc", "\\");
  std::vector<Json> lines = readLines(sdk.path());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["label1"], "a\"b\nc");
  EXPECT_EQ(lines[0]["label2"], "\\");
}

TEST(DesktopAnalyticsSdk, UnwritableFileIsReportedOnceAndTheGameGoesOn) {
  test::ScratchDir dir;
  test::LogCapture log;
  // The parent directories do not exist, so the file cannot be created.
  DesktopAnalyticsSdk sdk(dir.file("no/such/dir/analytics.jsonl"));
  EventCapture analytics("analytics");
  playSession(sdk);
  EXPECT_FALSE(sdk.writable());
  // Three of the four calls must stay quiet about the file, yet each still reaches the event log
  // below.
  ASSERT_EQ(log.problems().size(), 1u);
  EXPECT_TRUE(log.contains("cannot append to"));
  EXPECT_EQ(analytics.lines(), kExpected);
}

TEST(RecordingAnalyticsSdk, KeepsCallsInOrder) {
  RecordingAnalyticsSdk sdk;
  {
    ScopedCurrent<AnalyticsSdk> use(sdk);
    playSession(AnalyticsSdk::current());
  }
  // Leaving the block must take the override away, while the recorder keeps its calls for the
  // checks below.
  EXPECT_EQ(AnalyticsSdk::currentOverride(), nullptr);
  ASSERT_EQ(sdk.calls().size(), 4u);
  EXPECT_EQ(sdk.calls()[0].call, "initialize");
  // The initialize call carries no status, so the field is empty instead of holding a default one.
  EXPECT_FALSE(sdk.calls()[0].status.has_value());
  EXPECT_EQ(sdk.calls()[1].status, ProgressionStatus::Start);
  EXPECT_EQ(sdk.calls()[2].status, ProgressionStatus::Fail);
  EXPECT_EQ(sdk.calls()[3].status, ProgressionStatus::Complete);
  EXPECT_EQ(sdk.calls()[3].label1, "1.0.0");
  EXPECT_EQ(sdk.calls()[3].label2, "00012");
}

}  // namespace
}  // namespace engine
