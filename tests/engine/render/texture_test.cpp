// SPDX-License-Identifier: MIT
// Painted textures: made once, when first read (never when nothing reads them), the same
// when painted ahead on a thread, and a painter of the wrong size leaves a clear picture.
#include "engine/render/texture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

// A 2 × 1 picture whose bytes count up from `first`, and a count of its paintings.
Texture::Painter countingPainter(std::shared_ptr<std::atomic<int>> paintings, uint8_t first) {
  return [paintings, first] {
    ++*paintings;
    std::vector<uint8_t> px(8);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(first + i);
    return px;
  };
}

TEST(Texture, APaintedTextureIsPaintedOnceWhenFirstReadOrAheadAndNeverIfUnread) {
  const std::vector<uint8_t> expected = {10, 11, 12, 13, 14, 15, 16, 17};
  for (bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "ahead" : "when read");
    auto paintings = std::make_shared<std::atomic<int>>(0);
    std::string error;
    auto t = Texture::painted(2, 1, countingPainter(paintings, 10), ahead, error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 1);
    if (!ahead) {
      EXPECT_EQ(*paintings, 0) << "nothing read it yet";
    }
    EXPECT_EQ(t->pixels(), expected);
    EXPECT_EQ(t->pixels(), expected);
    EXPECT_EQ(*paintings, 1);
    EXPECT_FALSE(t->paintPending());
  }
  auto unread = std::make_shared<std::atomic<int>>(0);
  std::string error;
  { auto t = Texture::painted(2, 1, countingPainter(unread, 0), false, error); }
  EXPECT_EQ(*unread, 0) << "a texture nobody reads is never painted";
}

TEST(Texture, PixelsSetBeforeTheFirstReadReplaceThePaintedOnes) {
  auto paintings = std::make_shared<std::atomic<int>>(0);
  std::string error;
  auto t = Texture::painted(2, 1, countingPainter(paintings, 10), false, error);
  ASSERT_TRUE(t) << error;
  const uint64_t version = t->version();
  EXPECT_FALSE(t->setPixels(std::vector<uint8_t>(4))) << "the size is fixed";
  EXPECT_TRUE(t->setPixels(std::vector<uint8_t>(8, 99)));
  EXPECT_EQ(t->pixels(), std::vector<uint8_t>(8, 99));
  EXPECT_GT(t->version(), version);
}

TEST(Texture, APainterOfTheWrongSizeLeavesAClearPictureAndAnEmptyOneIsRefused) {
  std::string error;
  auto t = Texture::painted(
      2, 2, [] { return std::vector<uint8_t>(3, 255); }, false, error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->pixels(), std::vector<uint8_t>(16, 0));
  EXPECT_FALSE(Texture::painted(
      0, 2, [] { return std::vector<uint8_t>(); }, false, error));
  EXPECT_NE(error.find("0 × 2"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
