// SPDX-License-Identifier: MIT
// Shared materials versus a renderer's own instance, and material files: sharing through the
// cache, and errors that name the file and the field.
#include "engine/render/material.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/game_object.hpp"
#include "engine/data/resources.hpp"
#include "engine/render/materials.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using engine::test::TestWorld;

namespace {

// Writing through sharedMaterial() edits the asset itself and makes no copy. The colour goes in
// through the middle renderer, so the loop checks one renderer before it and one after it, and
// hasInstance() must still be false on each.
TEST(MeshRendererMaterials, AChangedSharedMaterialShowsOnEveryRendererUsingIt) {
  TestWorld world;
  auto hoop = std::make_shared<Material>("Hoop");
  std::vector<MeshRenderer*> renderers;
  for (int i = 0; i < 3; ++i) {
    auto& r = world.create("Hoop" + std::to_string(i))->addComponent<MeshRenderer>();
    r.setSharedMaterial(hoop);
    renderers.push_back(&r);
  }
  renderers[1]->sharedMaterial()->setColor({1, 0, 0, 1});
  for (MeshRenderer* r : renderers) {
    EXPECT_EQ(r->sharedMaterial()->color(), Color(1, 0, 0, 1));
    EXPECT_FALSE(r->hasInstance());
  }
}

// Three states follow one another, and each expects the colours left by the one before: the first
// material() call copies the asset, a later edit of the asset passes the copy by, and
// setMaterial() puts the asset back into both slots.
TEST(MeshRendererMaterials, WritingTheOwnMaterialMakesOneInstanceAndLeavesOthersAlone) {
  TestWorld world;
  auto hoop = std::make_shared<Material>("Hoop");
  hoop->setColor({0, 1, 0, 1});
  hoop->setFloat("_Glow", 2);
  auto& a = world.create("A")->addComponent<MeshRenderer>();
  auto& b = world.create("B")->addComponent<MeshRenderer>();
  a.setSharedMaterial(hoop);
  b.setSharedMaterial(hoop);

  // The first material() call clones the asset into the slot. This is an ASSERT because, if the
  // asset itself came back, the blue written below would land in it and the later comparisons
  // would mean nothing.
  auto instance = a.material();
  ASSERT_NE(instance, hoop);
  EXPECT_EQ(instance->name(), "Hoop (Instance)");
  EXPECT_EQ(instance->color(), Color(0, 1, 0, 1));
  EXPECT_FLOAT_EQ(instance->getFloat("_Glow"), 2);
  instance->setColor({0, 0, 1, 1});
  // Copied once: later calls hand back the same instance.
  EXPECT_EQ(a.material(), instance);
  // sharedMaterial() returns whatever the slot holds now, so after the copy it gives the instance
  // and no longer the asset.
  EXPECT_EQ(a.sharedMaterial(), instance);
  EXPECT_TRUE(a.hasInstance());
  EXPECT_EQ(hoop->color(), Color(0, 1, 0, 1));
  EXPECT_EQ(b.sharedMaterial(), hoop);
  EXPECT_EQ(b.sharedMaterial()->color(), Color(0, 1, 0, 1));

  // A change of the shared material no longer reaches the renderer with its own copy.
  hoop->setColor({1, 1, 0, 1});
  // The asset has just turned yellow: a keeps the blue written to its copy, while b, which has
  // never called material(), follows the asset.
  EXPECT_EQ(a.material()->color(), Color(0, 0, 1, 1));
  EXPECT_EQ(b.sharedMaterial()->color(), Color(1, 1, 0, 1));

  // A material put in the slot by setMaterial is copied on the next write, never written
  // through: two hoops given the same material still get colours of their own.
  a.setMaterial(hoop);
  // By now a has had an instance and b has not, yet both must behave alike after setMaterial(). If
  // the call marked hoop as the renderer's own, the red and black writes would go into hoop and
  // its yellow would be lost.
  b.setMaterial(hoop);
  a.material()->setColor({1, 0, 0, 1});
  b.material()->setColor({0, 0, 0, 1});
  EXPECT_EQ(hoop->color(), Color(1, 1, 0, 1));
  EXPECT_NE(a.material(), b.material());
}

TEST(MeshRendererMaterials, InstancesArePerSlot) {
  TestWorld world;
  auto body = std::make_shared<Material>("Body");
  auto trim = std::make_shared<Material>("Trim");
  auto& r = world.create("R")->addComponent<MeshRenderer>();
  r.setSharedMaterials({body, trim});
  // Only the slot that is asked for is copied, so slot 0 goes on holding the asset itself.
  r.material(1)->setColor({1, 0, 0, 1});
  EXPECT_EQ(r.sharedMaterials()[0], body);
  EXPECT_TRUE(r.hasInstance(1));
  EXPECT_FALSE(r.hasInstance(0));
  // Nothing sets a colour on trim, so white is its default; finding it unchanged shows that the
  // red went to the copy.
  EXPECT_EQ(trim->color(), Colors::white);
  // The renderer has two slots. An index past the end gives null.
  EXPECT_EQ(r.material(5), nullptr);
}

// A zone animating the material of its own objects: everything below it that drew the
// asset wears one common copy; the asset and what lies outside the zone keep theirs.
TEST(MeshRendererMaterials, InstantiateUnderGivesTheObjectsBelowOneCopyAndLeavesTheAsset) {
  // The tree is Zone, then Lamp, then Hidden and Sparks below Lamp, with Outside beside the zone.
  // The search therefore has to go deeper than direct children, pass through an inactive object
  // and change particle systems as well as mesh renderers.
  TestWorld world;
  auto glow = std::make_shared<Material>("Glow");
  glow->setColor({0, 1, 0, 1});
  auto other = std::make_shared<Material>("Other");
  GameObject* zone = world.create("Zone");
  auto& lamp = world.create("Lamp", &zone->transform())->addComponent<MeshRenderer>();
  lamp.setSharedMaterials({other, glow});
  GameObject* hidden = world.create("Hidden", &lamp.transform());
  auto& hiddenRenderer = hidden->addComponent<MeshRenderer>();
  hiddenRenderer.setSharedMaterial(glow);
  hidden->setActive(false);
  auto& sparks = world.create("Sparks", &lamp.transform())->addComponent<ParticleSystem>();
  sparks.setSharedMaterial(glow);
  auto& outside = world.create("Outside")->addComponent<MeshRenderer>();
  outside.setSharedMaterial(glow);

  // The returned copy is the very one placed in the slots, so the red written to it below shows on
  // each object that took it.
  auto copy = Materials::instantiateUnder(*zone, glow);
  ASSERT_TRUE(copy);
  ASSERT_NE(copy, glow);
  copy->setColor({1, 0, 0, 1});

  EXPECT_EQ(lamp.sharedMaterials()[0], other) << "a slot drawing another material is left";
  EXPECT_EQ(lamp.sharedMaterials()[1], copy);
  EXPECT_EQ(hiddenRenderer.sharedMaterial(), copy) << "inactive objects take it too";
  EXPECT_EQ(sparks.sharedMaterial(), copy);
  EXPECT_EQ(outside.sharedMaterial(), glow);
  EXPECT_EQ(glow->color(), Color(0, 1, 0, 1));
  // With no material to look for there is nothing to copy, and the result is null.
  EXPECT_EQ(Materials::instantiateUnder(*zone, nullptr), nullptr);

  // A renderer's own write still makes its own copy, from the zone's.
  lamp.material(1)->setColor({0, 0, 1, 1});
  // The zone's copy counts as a shared material in the lamp's slot, so material(1) clones it again
  // before the blue is written. Hidden still draws the zone's copy and stays red.
  EXPECT_EQ(copy->color(), Color(1, 0, 0, 1));
  EXPECT_EQ(hiddenRenderer.sharedMaterial()->color(), Color(1, 0, 0, 1));
}

// Gives each test an assets directory of its own. The assets root is a setting shared by the whole
// process, so TearDown() has to put the former one back: the MaterialAssets test further down
// reads its files from there.
class MaterialFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on side by side apart, and the test's name does the
    // same for tests within one run.
    _root = std::filesystem::temp_directory_path() /
            ("hr_materials_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An output stream does not create missing directories, so without this write() would produce
    // no file.
    std::filesystem::create_directories(_root / "materials");
    // Must be read before the next line replaces it, or there would be nothing to restore.
    _previousRoot = Resources::assetsDirectory();
    Resources::setAssetsDirectory(_root);
  }
  void TearDown() override {
    Resources::setAssetsDirectory(_previousRoot);
    std::filesystem::remove_all(_root);
  }
  // The path is relative to the temporary root. An existing file is overwritten, which the tests
  // that reuse one path depend on, and the unnamed stream closes at the end of the statement, so
  // the text is on disk before the next load.
  void write(const std::string& path, const std::string& text) {
    std::ofstream(_root / path) << text;
  }
  std::filesystem::path _root;
  std::filesystem::path _previousRoot;
};

TEST_F(MaterialFiles, LoadsEveryFieldAndSharesOneMaterialPerPath) {
  // Colours appear here in three spellings: eight hex digits with alpha, three hex digits, and an
  // array of numbers for the emission.
  write("materials/hoop.json", R"({"name": "Hoop", "color": "#ff8800ff", "lit": false,
      "transparent": true, "emission": [0.1, 0.2, 0.3], "doubleSided": true,
      "castShadows": "blob", "receiveShadows": false,
      "floats": {"_Shine": 0.5}, "colors": {"_Rim": "#fff"}})");
  std::string error;
  auto m = Materials::load("materials/hoop.json", error);
  ASSERT_NE(m, nullptr) << error;
  EXPECT_EQ(m->name(), "Hoop");
  EXPECT_NEAR(m->color().r, 1.0f, 1e-6f);
  // Hex 88 is 136, so the green channel is 136/255, about 0.533.
  EXPECT_NEAR(m->color().g, 136.0f / 255.0f, 1e-6f);
  EXPECT_NEAR(m->color().b, 0.0f, 1e-6f);
  EXPECT_FALSE(m->lit());
  EXPECT_TRUE(m->transparent());
  EXPECT_TRUE(m->doubleSided());
  EXPECT_EQ(m->castShadows(), ShadowCasting::Blob);
  EXPECT_FALSE(m->receiveShadows());
  // A setting that clone() forgot would fall back to its default on the copy, so both shadow
  // settings are checked there as well.
  EXPECT_EQ(m->clone()->castShadows(), ShadowCasting::Blob) << "an instance keeps it";
  EXPECT_FALSE(m->clone()->receiveShadows());
  EXPECT_NEAR(m->emission().b, 0.3f, 1e-6f);
  EXPECT_FLOAT_EQ(m->getFloat("_Shine"), 0.5f);
  EXPECT_EQ(m->getColor("_Rim"), Colors::white);
  // Scene files name materials without the extension.
  EXPECT_EQ(Materials::load("materials/hoop", error), m);

  // One material shared by many renderers: one colour change shows on all of them.
  TestWorld world;
  auto& a = world.create("A")->addComponent<MeshRenderer>();
  auto& b = world.create("B")->addComponent<MeshRenderer>();
  a.setSharedMaterial(Materials::load("materials/hoop.json", error));
  b.setSharedMaterial(Materials::load("materials/hoop.json", error));
  // Both load() calls return the same cached pointer, so the write through a is visible through b.
  a.sharedMaterial()->setColor({0, 0, 1, 1});
  EXPECT_EQ(b.sharedMaterial()->color(), Color(0, 0, 1, 1));
}

TEST_F(MaterialFiles, SkyMaterialsCarryTheirNamedColours) {
  write("materials/sky.json", R"({"type": "sky", "colors": {"_SkyColor": "#0000ff",
      "_HorizonColor": "#ffffff", "_GroundColor": "#00ff00"}, "floats": {"_Exponent": 0.5}})");
  std::string error;
  auto m = Materials::load("materials/sky.json", error);
  ASSERT_NE(m, nullptr) << error;
  EXPECT_EQ(m->type(), MaterialType::Sky);
  EXPECT_EQ(m->getColor(Material::kSkyColor), Color(0, 0, 1, 1));
  EXPECT_EQ(m->getColor(Material::kGroundColor), Color(0, 1, 0, 1));
  EXPECT_FLOAT_EQ(m->getFloat(Material::kExponent), 0.5f);
  // The file has no "name" field, so the name comes from the file name without its extension.
  EXPECT_EQ(m->name(), "sky");
}

TEST_F(MaterialFiles, MalformedFilesNameTheFileAndTheField) {
  struct Case {
    const char* text;
    // Both must occur in the message: as a rule one names the field and the other says what was
    // wrong with its value.
    const char* fragments[2];
  };
  // castShadows appears twice because true has the wrong type, while "soft" is a string but not
  // one of the accepted words. Entries inside "colors" and "floats" are reported by their dotted
  // path, such as colors._SkyColor.
  const Case cases[] = {
      {R"({"color": "#ff88zz"})", {"field \"color\"", "expected a colour"}},
      {R"({"color": [1, 0]})", {"field \"color\"", "[1,0]"}},
      {R"({"lit": "yes"})", {"field \"lit\"", "true or false"}},
      {R"({"transparent": 1})", {"field \"transparent\"", "true or false"}},
      {R"({"type": "glass"})", {"field \"type\"", "\"standard\" or \"sky\""}},
      {R"({"castShadows": true})", {"field \"castShadows\"", "\"on\", \"blob\" or \"off\""}},
      {R"({"castShadows": "soft"})", {"field \"castShadows\"", "\"soft\""}},
      {R"({"receiveShadows": "no"})", {"field \"receiveShadows\"", "true or false"}},
      {R"({"colour": "#ffffff"})", {"field \"colour\"", "unknown field"}},
      {R"({"colors": {"_SkyColor": 3}})", {"field \"colors._SkyColor\"", "expected a colour"}},
      {R"({"floats": {"_Exponent": "x"}})", {"field \"floats._Exponent\"", "a number"}},
      {R"({"texture": "textures/missing.png"})", {"field \"texture\"", "missing.png"}},
      {R"({"color": "#ffffff",)", {"not valid JSON", ""}},
      {R"([1, 2])", {"expected a JSON object", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case overwrites the same path, so the loop also relies on failures not being cached;
    // otherwise the first error would come back for all of them.
    write("materials/bad.json", c.text);
    std::string error;
    EXPECT_EQ(Materials::load("materials/bad.json", error), nullptr);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the message begins with the file's display name.
    EXPECT_EQ(error.rfind(Resources::displayName("materials/bad.json") + ": ", 0), 0u) << error;
    for (const char* f : c.fragments) EXPECT_NE(error.find(f), std::string::npos) << error;
  }
  std::string error;
  EXPECT_EQ(Materials::load("materials/absent.json", error), nullptr);
  EXPECT_NE(error.find("materials/absent.json"), std::string::npos) << error;
  EXPECT_NE(error.find("no file at"), std::string::npos) << error;
}

// A failed load must leave nothing in the cache, so that a corrected file at the same path is read
// afresh.
TEST_F(MaterialFiles, AFixedFileLoadsAfterAFailure) {
  write("materials/m.json", R"({"color": 7})");
  std::string error;
  EXPECT_EQ(Materials::load("materials/m.json", error), nullptr);
  write("materials/m.json", R"({"color": "#102030"})");
  auto m = Materials::load("materials/m.json", error);
  ASSERT_NE(m, nullptr) << error;
  // The file gives six digits and no alpha, which reads as opaque, hence the ff at the end.
  EXPECT_EQ(toHexColor(m->color()), "#102030ff");
}

}  // namespace

namespace {

// The example materials that ship with the game must load as they are.
TEST(MaterialAssets, EveryShippedMaterialFileLoads) {
  // Emptied first so that the files are read from disk and not answered by materials cached
  // earlier in the process.
  Materials::clearCache();
  const std::filesystem::path dir = Resources::assetsDirectory() / "materials";
  // Iterating over a missing directory would throw, so the test stops here with the path in its
  // message.
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    std::string error;
    // load() takes paths relative to the assets directory, so the path is rebuilt from the bare
    // file name.
    std::string path = "materials/" + entry.path().filename().string();
    EXPECT_NE(Materials::load(path, error), nullptr) << error;
    ++count;
  }
  // Without this, a directory holding no .json files would pass without testing anything.
  EXPECT_GT(count, 0);
  std::string error;
  auto sky = Materials::load("materials/sky_day.json", error);
  ASSERT_NE(sky, nullptr) << error;
  EXPECT_EQ(sky->type(), MaterialType::Sky);
  Materials::clearCache();
}

}  // namespace
