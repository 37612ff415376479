// SPDX-License-Identifier: MIT
// The finish line's arch against the cameras that follow the character through it: a banner
// the camera passes into fills the screen for the frames it takes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json readJson(const fs::path& file) {
  std::ifstream in(file);
  json doc = json::parse(in, nullptr, false);
  EXPECT_FALSE(doc.is_discarded()) << file;
  return doc;
}

// Calls `visit` for every object of a scene or template file, children included.
void eachObject(const json& doc, const std::function<void(const json&)>& visit) {
  std::function<void(const json&)> walk = [&](const json& object) {
    visit(object);
    for (const json& child : object.value("children", json::array())) walk(child);
  };
  for (const json& object : doc.value("objects", json::array())) walk(object);
}

TEST(FinishLine, ItsBannerHangsAboveEveryCameraOfTheRig) {
  const fs::path assets = HR_TEST_SOURCE_DIR "/assets";
  float highestCamera = 0.0f;
  int cameras = 0;
  eachObject(readJson(assets / "prefabs/level/camera_rig.json"), [&](const json& object) {
    for (const json& c : object.value("components", json::array())) {
      if (c.value("type", "") != "VirtualCamera") continue;
      const json fields = c.value("fields", json::object());
      ASSERT_TRUE(fields.contains("followOffset")) << object.value("name", "");
      highestCamera = std::max(highestCamera, fields["followOffset"][1].get<float>());
      ++cameras;
    }
  });
  ASSERT_GE(cameras, 6) << "one camera a view";

  // The arch's banner, in the finish templates and written out in some levels.
  std::vector<fs::path> files{assets / "prefabs/finish/platform_finish_line.json",
                              assets / "prefabs/finish/dance_finish_line.json"};
  for (const auto& entry : fs::directory_iterator(assets / "scenes")) files.push_back(entry.path());
  int banners = 0;
  for (const fs::path& file : files) {
    eachObject(readJson(file), [&](const json& object) {
      if (object.value("name", "") != "Banner") return;
      ++banners;
      // A unit cube scaled about its centre; the camera's near plane needs a little room.
      const float bottom = object["position"][1].get<float>() - object["scale"][1].get<float>() / 2;
      EXPECT_GT(bottom, highestCamera + 0.2f) << file.filename() << ": the banner's underside";
    });
  }
  EXPECT_GE(banners, 5) << "both templates and the levels that write the line out";
}

}  // namespace
