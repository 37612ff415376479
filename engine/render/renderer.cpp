// SPDX-License-Identifier: MIT
// The renderer interface's shared parts, the null renderer and PNG writing.
#include "engine/render/renderer.hpp"

#include <fmt/format.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>

namespace engine {

// Saves the last frame as a PNG and supplies a renderer that draws nothing. saveScreenshot gets
// its pixels through the virtual readFrame and passes them to writePng, and whichever step fails
// leaves its reason in error. The null renderer refuses readFrame, so its screenshots fail before
// a file is opened.
bool Renderer::saveScreenshot(const std::string& path, std::string& error) const {
  PixelImage image;
  if (!readFrame(image, error)) return false;
  return writePng(path, image, error);
}

void NullRenderer::renderFrame() {
  // Without planning, stats() keeps its initial values.
  if (_planFrames) detail::buildFramePlan(_plan, _planOptions);
  ++_frames;
}

bool NullRenderer::readFrame(PixelImage&, std::string& error) const {
  error = "the null renderer keeps no image: screenshots need a window (run without --headless)";
  return false;
}

bool writePng(const std::string& path, const PixelImage& image, std::string& error) {
  // The PNG writer takes no buffer length, so the size must match exactly.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() !=
          static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
    error = fmt::format("{}: no image to write", path);
    return false;
  }
  // Successful calls need not clear errno, so an old value could be reported below.
  errno = 0;
  if (!stbi_write_png(path.c_str(), image.width, image.height, 3, image.rgb.data(),
                      image.width * 3)) {
    error = fmt::format("{}: cannot write PNG: {}", path,
                        errno ? std::strerror(errno) : "unknown reason");
    return false;
  }
  return true;
}

}  // namespace engine
