// SPDX-License-Identifier: MIT
// Texture construction and PNG decoding (stb_image, compiled into Debian's libstb).
#include "engine/render/texture.hpp"

#include <fmt/format.h>
#include <stb_image.h>

namespace engine {

// Makes textures from memory, from an image file or from a painter run later, and replaces their
// pixels. loadPng decodes the file and goes through fromRgba8, while painted stores either the
// function or a running future and sets _painting. The first pixels() or successful setPixels()
// after that calls finishPainting, which fills _pixels and clears the flag.
std::shared_ptr<Texture> Texture::fromRgba8(int width, int height, std::vector<uint8_t> pixels,
                                            std::string& error) {
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    error = fmt::format("texture of {} × {} needs {} bytes of RGBA, got {}", width, height,
                        static_cast<long long>(width) * height * 4, pixels.size());
    return nullptr;
  }
  auto t = std::make_shared<Texture>();
  t->_width = width;
  t->_height = height;
  t->_pixels = std::move(pixels);
  return t;
}

std::shared_ptr<Texture> Texture::loadPng(const std::string& path, std::string& error) {
  int w = 0, h = 0, channels = 0;
  // The final 4 makes stb expand every image to RGBA, so the copy below can count on four bytes a
  // pixel whatever the file holds.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    error = fmt::format("{}: cannot read image: {}", path, why ? why : "unknown reason");
    return nullptr;
  }
  std::vector<uint8_t> pixels(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  auto t = fromRgba8(w, h, std::move(pixels), error);
  if (t) t->setName(path);
  return t;
}

std::shared_ptr<Texture> Texture::painted(int width, int height, Painter paint,
                                          [[maybe_unused]] bool ahead, std::string& error) {
  if (width <= 0 || height <= 0 || !paint) {
    error = fmt::format("a painted texture of {} × {} has nothing to paint", width, height);
    return nullptr;
  }
  auto t = std::make_shared<Texture>();
  t->_width = width;
  t->_height = height;
  t->_painting = true;
#if !defined(__EMSCRIPTEN__)
  if (ahead) {
    // The explicit launch policy matters: the default one may put the work off until get(). A
    // future from std::async also waits when destroyed, so dropping the texture early blocks until
    // its painter returns.
    t->_paintedAhead = std::async(std::launch::async, std::move(paint));
    return t;
  }
#endif
  t->_paint = std::move(paint);
  return t;
}

void Texture::finishPainting() const {
#if defined(__EMSCRIPTEN__)
  std::vector<uint8_t> made = _paint();
#else
  // get() waits for the thread and leaves the future invalid, so the result can be taken only
  // once; clearing _painting below keeps pixels() from coming back here.
  std::vector<uint8_t> made = _paintedAhead.valid() ? _paintedAhead.get() : _paint();
#endif
  // Releases whatever the painter had captured.
  _paint = nullptr;
  _painting = false;
  const size_t bytes = static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4;
  // A painter that gave the wrong size leaves the picture clear rather than reading past it.
  if (made.size() != bytes) made.assign(bytes, 0);
  _pixels = std::move(made);
}

bool Texture::setPixels(std::vector<uint8_t> pixels) {
  // The size is fixed at creation.
  if (pixels.size() != static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4) return false;
  // A painting still pending must be settled first, or the next pixels() would replace the new
  // data with it.
  if (_painting) finishPainting();
  _pixels = std::move(pixels);
  ++_version;
  return true;
}

}  // namespace engine
