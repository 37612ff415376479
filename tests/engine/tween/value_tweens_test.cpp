// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <locale>
#include <string>
#include <vector>

#include "engine/tween/counter_format.hpp"
#include "tests/engine/tween/tween_fixture.hpp"

using engine::Ease;
using engine::Tween;
using engine::Tweens;
using engine::Vector2;
using engine::Vector4;
using engine::test::TweenFixture;

namespace {

// Grouping and separator of our own, so the tests need no installed locale.
class Punct : public std::numpunct<char> {
 public:
  Punct(char sep, std::string grouping) : _sep(sep), _grouping(std::move(grouping)) {}

 protected:
  char do_thousands_sep() const override { return _sep; }
  // Each byte is a group size counted from the right, and the last one repeats: "\3\2" splits
  // 1234567 into 567, 34 and 12.
  std::string do_grouping() const override { return _grouping; }

 private:
  char _sep;
  std::string _grouping;
};

std::locale withPunct(char sep, const char* grouping) {
  // The facet starts with a reference count of zero, so the locales that hold it own it and the
  // last one deletes it.
  return std::locale(std::locale::classic(), new Punct(sep, grouping));
}

// Sets the global locale for one test and puts the old one back.
struct GlobalLocale {
  // std::locale::global returns the locale it replaces, so one call both installs and saves. The
  // object needs a name: a temporary would restore the old locale at the end of its statement.
  explicit GlobalLocale(const std::locale& l) : previous(std::locale::global(l)) {}
  ~GlobalLocale() { std::locale::global(previous); }
  std::locale previous;
};

struct GroupCase {
  int64_t value;
  const char* classic;
  const char* english;  // ',' every three digits
  const char* indian;   // three, then twos
};

TEST(FormatGrouped, GroupsDigitsTheWayTheLocaleSays) {
  // INT64_MIN has no positive counterpart in int64_t, so negating it before formatting would
  // overflow; -100000 checks that no separator follows the minus sign when the leading group is
  // full.
  const GroupCase cases[] = {
      {0, "0", "0", "0"},
      {999, "999", "999", "999"},
      {1000, "1000", "1,000", "1,000"},
      {-1234, "-1234", "-1,234", "-1,234"},
      {1234567, "1234567", "1,234,567", "12,34,567"},
      {-100000, "-100000", "-100,000", "-1,00,000"},
      {INT64_MIN, "-9223372036854775808", "-9,223,372,036,854,775,808",
       "-92,23,37,20,36,85,47,75,808"},
  };
  const std::locale english = withPunct(',', "\3");
  const std::locale indian = withPunct(',', "\3\2");
  for (const GroupCase& c : cases) {
    EXPECT_EQ(engine::formatGrouped(c.value, std::locale::classic()), c.classic);
    EXPECT_EQ(engine::formatGrouped(c.value, english), c.english);
    EXPECT_EQ(engine::formatGrouped(c.value, indian), c.indian);
  }
  // A group size of CHAR_MAX ends the grouping: only the last three digits stand apart.
  EXPECT_EQ(engine::formatGrouped(1234567, withPunct('.', "\3\x7f")), "1234.567");
}

using CounterTween = TweenFixture;

TEST_F(CounterTween, CountsWithTheGlobalLocalesSeparatorAndTheSuffix) {
  GlobalLocale german(withPunct('.', "\3"));
  std::vector<std::string> texts;
  Tweens::counterTo(Tweens::noTarget, 0, 1500000, 1.0f, [&](const std::string& s) {
    texts.push_back(s);
  }).setEase(Ease::Linear);
  // 30 of the 60 frames in 1 second give half of 1500000. The next 31 run one past the end, and
  // the count of 60 shows that the callback is not called again.
  frames(30);
  EXPECT_EQ(texts.back(), "750.000");
  frames(31);
  EXPECT_EQ(texts.back(), "1.500.000");
  EXPECT_EQ(texts.size(), 60u);  // one text per step, the last one exact

  std::string percent;
  // No ease is set, so only the end value is known: after one frame just the suffix is checked.
  // 0.5 seconds take 30 frames, and 1 + 30 passes them.
  Tweens::counterTo(
      Tweens::noTarget, 25, 50, 0.5f, [&](const std::string& s) { percent = s; }, "%");
  frames(1);
  EXPECT_NE(percent.find('%'), std::string::npos);
  frames(30);
  EXPECT_EQ(percent, "50%");
}

TEST_F(CounterTween, TheDefaultLocaleHasNoSeparatorAndCountingDownWorks) {
  std::string text;
  std::vector<int> values;
  Tweens::counterTo(Tweens::noTarget, 12000, 300, 0.5f, [&](const std::string& s) {
    text = s;
    // std::stoi stops at the first character that is no digit, so a separator would spoil the
    // order checked below: 1080 written as "1,080" would read as 1, followed by a larger 690.
    values.push_back(std::stoi(s));
  }).setEase(Ease::Linear);
  frames(31);
  EXPECT_EQ(text, "300");
  EXPECT_EQ(values.front() < 12000, true);
  EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
}

TEST_F(CounterTween, SeparatorsCanBeSwitchedOff) {
  // With ',' as the global separator 5000 would become "5,000", so the plain digits can come only
  // from the last argument, false.
  GlobalLocale english(withPunct(',', "\3"));
  std::string text;
  Tweens::counterTo(
      Tweens::noTarget, 0, 5000, 0.1f, [&](const std::string& s) { text = s; }, "", false);
  frames(7);
  EXPECT_EQ(text, "5000");
}

using ValueTweens = TweenFixture;

TEST_F(ValueTweens, ColourTweensEveryChannelAndFadeOnlyTheAlpha) {
  Vector4 colour(1, 0, 0, 1);
  auto get = [&] { return colour; };
  auto set = [&](const Vector4& c) { colour = c; };
  Tweens::colorTo(Tweens::noTarget, get, set, Vector4(0, 0.5f, 1, 0.25f), 0.5f)
      .setEase(Ease::Linear);
  frames(15);
  EXPECT_NEAR(colour.r, 0.5f, 1e-3);
  EXPECT_NEAR(colour.b, 0.5f, 1e-3);
  frames(16);
  EXPECT_EQ(colour, Vector4(0, 0.5f, 1, 0.25f));

  Tweens::fadeTo(Tweens::noTarget, get, set, 1.0f, 0.5f);
  // A colour change made during the fade is kept: only alpha is driven.
  colour.g = 0.9f;
  frames(31);
  // Green still at 0.9 shows that the fade's steps start from the getter's current colour; one
  // saved at the start would bring back 0.5.
  EXPECT_EQ(colour, Vector4(0, 0.9f, 1, 1));
}

TEST_F(ValueTweens, FloatAndVector2ThroughGetterAndSetter) {
  float fill = 1;
  Vector2 anchored(-100, 0);
  Tweens::floatTo(
      Tweens::noTarget, [&] { return fill; }, [&](const float& v) { fill = v; }, 0, 0.5f)
      .setEase(Ease::Linear);
  Tweens::vector2To(
      Tweens::noTarget, [&] { return anchored; }, [&](const Vector2& v) { anchored = v; },
      Vector2(100, 0), 0.5f)
      .setEase(Ease::Linear);
  frames(15);
  EXPECT_NEAR(fill, 0.5f, 1e-3);
  EXPECT_NEAR(anchored.x, 0, 1e-2);
  frames(16);
  EXPECT_EQ(fill, 0.0f);
  EXPECT_EQ(anchored, Vector2(100, 0));
}

TEST_F(ValueTweens, ValueToFeedsEveryStepWithoutAnOwner) {
  std::vector<float> steps;
  Tweens::valueTo(Tweens::noTarget, 0.5f, 1.0f, 0.25f, [&](float v) { steps.push_back(v); })
      .setEase(Ease::Linear)
      .setIgnoreTimeScale();
  // At half speed 15 frames would cover 0.125 of the 0.25 seconds and end at 0.75. There would be
  // 15 steps either way, so it is the last value, 1.0, that proves the scale is ignored.
  engine::Time::setTimeScale(0.5f);
  frames(15);
  ASSERT_EQ(steps.size(), 15u);
  EXPECT_NEAR(steps.front(), 0.5f + 0.5f / 15, 1e-4);
  EXPECT_EQ(steps.back(), 1.0f);
}

}  // namespace
