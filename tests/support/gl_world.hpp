// SPDX-License-Identifier: MIT
// A fixture for drawing tests: an off-screen window with the OpenGL renderer and a headless
// test world drawing through it. Skips (does not fail) only where no OpenGL surface can be
// made at all.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/screen.hpp"
#include "engine/render/gl_renderer.hpp"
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

  // Set in a derived fixture's constructor to draw with other options.
  GlRendererOptions rendererOptions;
  std::unique_ptr<Window> window;
  GlRenderer* renderer = nullptr;
  std::unique_ptr<TestWorld> world;
};

}  // namespace engine::test
