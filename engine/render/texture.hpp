// SPDX-License-Identifier: MIT
// An RGBA8 image for materials, made from memory or read from a PNG file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gpu_resource.hpp"

#if !defined(__EMSCRIPTEN__)
#include <future>
#endif

namespace engine {

enum class TextureFilter { Nearest, Linear };

class Texture {
 public:
  // Null (and a reason) when the size does not match the data.
  static std::shared_ptr<Texture> fromRgba8(int width, int height, std::vector<uint8_t> pixels,
                                            std::string& error);
  // Null (and a reason naming the file) when the file cannot be read or decoded.
  static std::shared_ptr<Texture> loadPng(const std::string& path, std::string& error);
  // Pixels made by `paint` (width × height × 4 bytes) only when something first reads them,
  // so that a headless run, which uploads nothing, never makes them. With `ahead` the
  // painting starts at once on a thread of its own (where there are threads) and the first
  // read waits for it: a window's pictures are painted side by side while it loads. `paint`
  // must touch nothing but what it owns. Null (and a reason) for an empty size.
  using Painter = std::function<std::vector<uint8_t>()>;
  static std::shared_ptr<Texture> painted(int width, int height, Painter paint, bool ahead,
                                          std::string& error);

  int width() const { return _width; }
  int height() const { return _height; }
  // Rows from the top, four bytes a pixel.
  const std::vector<uint8_t>& pixels() const {
    if (_painting) finishPainting();
    return _pixels;
  }
  // False (nothing changed) when the data is not width × height × 4 bytes.
  bool setPixels(std::vector<uint8_t> pixels);
  TextureFilter filter() const { return _filter; }
  void setFilter(TextureFilter f) {
    _filter = f;
    ++_version;
  }
  const std::string& name() const { return _name; }
  void setName(std::string name) { _name = std::move(name); }

  uint64_t version() const { return _version; }
  detail::GpuSlot& gpuSlot() const { return _gpu; }
  // True until painted pixels have been made (see painted()).
  bool paintPending() const { return _painting; }

 private:
  void finishPainting() const;

  std::string _name;
  int _width = 0;
  int _height = 0;
  mutable std::vector<uint8_t> _pixels;
  // A painted texture's pixels still to come: the painter, or the painting under way.
  mutable bool _painting = false;
  mutable Painter _paint;
#if !defined(__EMSCRIPTEN__)
  mutable std::future<std::vector<uint8_t>> _paintedAhead;
#endif
  TextureFilter _filter = TextureFilter::Linear;
  uint64_t _version = 1;
  mutable detail::GpuSlot _gpu;
};

}  // namespace engine
