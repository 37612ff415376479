// SPDX-License-Identifier: MIT
// A fixture for drawing tests: an off-screen window with the OpenGL renderer and a headless
// test world drawing through it. Skips (does not fail) only where no OpenGL surface can be
// made at all.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/math/color.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_module.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/window.hpp"
#include "tests/support/gl_window.hpp"
#include "tests/support/test_world.hpp"

namespace engine::test {

class GlWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window = openOffscreenWindow(error);
    if (!window) GTEST_SKIP() << "no OpenGL surface can be made here: " << error;
    auto gl = GlRenderer::create(rendererOptions, error);
    ASSERT_NE(gl, nullptr) << error;
    renderer = gl.get();
    world = std::make_unique<TestWorld>();
    world->engine().addModule<RenderModule>(std::move(gl)).setPresent([this] { window->swap(); });
    RenderSettings::reset();
  }
  void TearDown() override {
    // The renderer's GPU objects go before the context they live in.
    world.reset();
    RenderSettings::reset();
    window.reset();
    Screen::setSize(540, 960);
  }
  // Ticks one frame and reads what it drew.
  PixelImage frame() {
    world->tick();
    PixelImage img;
    std::string error;
    EXPECT_TRUE(renderer->readFrame(img, error)) << error;
    return img;
  }

  // A camera at the origin looking along +Z that clears to `background`.
  Camera& solidCamera(const Color& background = Colors::black, const char* name = "Camera") {
    Camera& cam = world->create(name)->addComponent<Camera>();
    cam.setClearFlags(CameraClearFlags::SolidColor);
    cam.setBackgroundColor(background);
    return cam;
  }
  // `mesh` at `at` in a material of its own, of `color` and otherwise the defaults.
  MeshRenderer& place(const char* name, std::shared_ptr<Mesh> mesh, const Color& color,
                      const Vector3& at, const Quaternion& rotation = identityRotation()) {
    GameObject* o = world->create(name);
    o->transform().setPositionAndRotation(at, rotation);
    o->addComponent<MeshFilter>().setSharedMesh(std::move(mesh));
    auto& r = o->addComponent<MeshRenderer>();
    auto m = std::make_shared<Material>(name);
    m->setColor(color);
    r.setSharedMaterial(m);
    return r;
  }

  // Set in a derived fixture's constructor to draw with other options.
  GlRendererOptions rendererOptions;
  std::unique_ptr<Window> window;
  GlRenderer* renderer = nullptr;
  std::unique_ptr<TestWorld> world;
};

}  // namespace engine::test
