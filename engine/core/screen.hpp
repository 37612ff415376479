// SPDX-License-Identifier: MIT
// The size of the surface the game draws to, in pixels (540 × 960 portrait by default;
// the window or the headless run sets it).
#pragma once

namespace engine {

class Screen {
 public:
  static int width() { return size().w; }
  static int height() { return size().h; }
  static void setSize(int w, int h) {
    size().w = w > 0 ? w : 1;
    size().h = h > 0 ? h : 1;
  }

 private:
  struct Size {
    int w = 540;
    int h = 960;
  };
  static Size& size() {
    static Size s;
    return s;
  }
};

}  // namespace engine
