// SPDX-License-Identifier: MIT
#include "game/zones/finish_zone_v2.hpp"

#include <algorithm>

#include "engine/render/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "tests/engine/ui/ui_test_support.hpp"
#include "tests/game/zones/zones_fixture.hpp"

namespace zones_test {
namespace {

using engine::Vector2;
using engine::Vector3;

// Three of the shipped score platforms in a row as the zone spaces them: 1.8 m apart along
// the world's forward axis.
constexpr const char* kRow = R"({"objects": [
  {"prefab": "prefabs/finish/score_platform", "name": "P0", "position": [0, 0, 0]},
  {"prefab": "prefabs/finish/score_platform", "name": "P1", "position": [0, 0, 1.8]},
  {"prefab": "prefabs/finish/score_platform", "name": "P2", "position": [0, 0, 3.6]}
]})";

struct ScreenRect {
  Vector2 min{1e9f}, max{-1e9f};
  bool overlaps(const ScreenRect& o) const {
    return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
  }
};

// Where a label's canvas lands on screen, and its own right and up axes there.
struct LabelOnScreen {
  ScreenRect rect;
  Vector2 right, up;
};

LabelOnScreen project(const engine::Canvas& canvas, const engine::Camera& camera) {
  const engine::Matrix4 toWorld = canvas.canvasToWorldMatrix(&camera);
  const Vector2 size = canvas.worldSize();
  auto screen = [&](float x, float y) {
    const Vector3 p = camera.worldToScreenPoint(Vector3(toWorld * engine::Vector4(x, y, 0, 1)));
    return Vector2(p.x, p.y);
  };
  LabelOnScreen out;
  for (Vector2 corner : {Vector2(0, 0), Vector2(size.x, 0), Vector2(0, size.y), size}) {
    const Vector2 s = screen(corner.x, corner.y);
    out.rect.min = glm::min(out.rect.min, s);
    out.rect.max = glm::max(out.rect.max, s);
  }
  out.right = screen(size.x, 0) - screen(0, 0);
  out.up = screen(0, size.y) - screen(0, 0);
  return out;
}

TEST_F(ZonesTest, ScorePlatformLabelsReadApartFromBehindTheRow) {
  engine::test::ScopedScreen screen{540, 960};
  game::test::useGameLayers();
  const auto roots = load(kRow);
  ASSERT_EQ(roots.size(), 3u);
  std::vector<const engine::Canvas*> labels;
  for (engine::GameObject* root : roots) {
    const auto canvases = root->getComponentsInChildren<engine::Canvas>();
    ASSERT_EQ(canvases.size(), 1u) << root->name();
    labels.push_back(canvases[0]);
  }
  engine::GameObject* holder = world.create("Camera");
  engine::Camera& camera = holder->addComponent<engine::Camera>();

  // The camera behind the character as it walks up to the row, and the lower end view
  // behind the end-of-level menu.
  struct View {
    const char* name;
    Vector3 position;
  };
  const View views[] = {{"walking up", {0, 4.5f, -8}}, {"end view", {0, 2.2f, -9}}};
  for (const View& view : views) {
    SCOPED_TRACE(view.name);
    holder->transform().setPosition(view.position);
    holder->transform().lookAt({0, 0, 2});
    std::vector<LabelOnScreen> seen;
    for (const engine::Canvas* label : labels) seen.push_back(project(*label, camera));
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_GT(seen[i].right.x, 0.0f) << "label " << i << " reads left to right";
      EXPECT_GT(seen[i].up.y, 0.0f) << "label " << i << " stands the right way up";
      EXPECT_GT(seen[i].rect.max.y - seen[i].rect.min.y, 10.0f) << "label " << i << " is seen";
      for (size_t j = i + 1; j < seen.size(); ++j) {
        EXPECT_FALSE(seen[i].rect.overlaps(seen[j].rect)) << "labels " << i << " and " << j;
      }
    }
  }
}

}  // namespace
}  // namespace zones_test
