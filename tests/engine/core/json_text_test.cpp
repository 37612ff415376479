// SPDX-License-Identifier: MIT
// The writer against the JSON library's own compact dump: every number, text and value must
// come out byte for byte the same, since the event log's lines have always been the library's.
#include "engine/core/json_text.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using engine::Json;

std::string libraryText(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string ours(const Json& j) {
  std::string out;
  engine::appendJson(out, j);
  return out;
}

TEST(JsonText, NumbersAtTheFormatsEdgesAreTheLibrarys) {
  const double cases[] = {0.0,
                          -0.0,
                          1.0,
                          -1.0,
                          0.1,
                          2.5,
                          100.0,
                          1e15,
                          999999999999999.0,
                          1e16,
                          1.5e16,
                          1e-4,
                          1.2e-4,
                          1e-5,
                          9.9e-05,
                          0.014765,
                          123456789012345.6,
                          1e300,
                          1e-300,
                          5e-324,
                          2.2250738585072014e-308,
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::min(),
                          -609.33502197265625,  // a tie the library's digits break its own way
                          static_cast<double>(0.1f),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  for (double v : cases) EXPECT_EQ(ours(Json(v)), libraryText(Json(v))) << v;
  for (std::int64_t v :
       {std::int64_t{0}, std::int64_t{-7}, std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::max()}) {
    EXPECT_EQ(ours(Json(v)), libraryText(Json(v)));
  }
  const std::uint64_t big = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(ours(Json(big)), libraryText(Json(big)));
}

// The positions, times and fractions the game logs are floats widened and times rounded to
// microseconds; any bit pattern at all stands for the rest.
TEST(JsonText, ManyDoublesAreWrittenAsTheLibraryWritesThem) {
  std::mt19937_64 random(24);
  int differing = 0;
  std::string first;
  auto check = [&](double v) {
    const std::string a = ours(Json(v)), b = libraryText(Json(v));
    if (a != b && differing++ == 0) first = b + " written as " + a;
  };
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    check(any);
    const auto floatBits = static_cast<std::uint32_t>(random());
    float f;
    std::memcpy(&f, &floatBits, sizeof f);
    check(static_cast<double>(f));
    check(static_cast<double>(random() % 100000000) / 1e6);
    check(static_cast<double>(
        static_cast<float>(static_cast<double>(random() % 2000000) / 1000.0 - 1000.0)));
  }
  EXPECT_EQ(differing, 0) << first;
}

TEST(JsonText, TextsAreEscapedAndDamagedUtf8ReplacedAsByTheLibrary) {
  const std::string cases[] = {
      "",
      "plain",
      "quote \" backslash \\ slash /",
      std::string("\b\f\n\r\t\x01\x1f\x7f", 8),
      std::string("nul \0 inside", 12),
      "caf\xC3\xA9, \xE2\x82\xAC, \xF0\x9F\x99\x82",
      "\xC3",                // cut short at the end
      "\xE2\x82",            // cut short after two bytes
      "\xC3(",               // a bad second byte, which starts afresh
      "\xE2(\xA1",           // ...and a stray continuation after it
      "\x80\xBF",            // continuations with no lead
      "\xC0\xAF \xC1\xBF",   // overlong two-byte forms
      "\xE0\x80\xAF",        // overlong three-byte form
      "\xED\xA0\x80",        // a surrogate
      "\xF4\x90\x80\x80",    // above U+10FFFF
      "\xF0\x8F\xBF\xBF",    // overlong four-byte form
      "\xF5\x80 \xFF \xFE",  // bytes that never start anything
      "\xF0\x9F\x99",        // four-byte form cut short
      "ok\xF0\x9F\x99\x82\xE2\x82"
      "x",
  };
  for (const std::string& s : cases) {
    std::string out;
    engine::appendJsonString(out, s);
    EXPECT_EQ(out, libraryText(Json(s))) << testing::PrintToString(s);
  }
  std::mt19937 random(7);
  std::uniform_int_distribution<int> length(0, 12);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 50000; ++i) {
    std::string s(static_cast<std::size_t>(length(random)), ' ');
    for (char& c : s) c = static_cast<char>(byte(random) | (byte(random) < 96 ? 0x80 : 0));
    std::string out;
    engine::appendJsonString(out, s);
    ASSERT_EQ(out, libraryText(Json(s))) << testing::PrintToString(s);
  }
}

TEST(JsonText, NestedValuesKeepTheirOrderAndEveryKind) {
  Json j = Json::parse(R"({"z": 1, "a": [true, false, null, -3, 18446744073709551615, 0.25,
                           {"inner": "t\"x", "empty": {}}, []], "b": {"n": 1e-7}})");
  EXPECT_EQ(ours(j), libraryText(j));
  EXPECT_EQ(ours(Json::array()), "[]");
}

}  // namespace
