// SPDX-License-Identifier: MIT
// The game's window: SDL2 with an OpenGL 3.3 core context (ES 3.0 in the browser), portrait 540 ×
// 960 by default, resizable. It hands its SDL events to the caller (input is not its business),
// keeps Screen at the drawable size, and paces frames to 60 Hz with vsync or, where vsync does not
// hold (off-screen, some drivers), with a timer. Works under Xvfb and under
// SDL_VIDEODRIVER=offscreen without any display. In the browser it is the page's canvas,
// sized by the page's style sheet at the device's pixel ratio.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct WindowOptions {
  std::string title = "Game";
  int width = 540;
  int height = 960;
  bool resizable = true;
  bool vsync = true;
  // Frames a second that pace() holds to; 0 does not wait at all.
  int targetFrameRate = 60;
  // Not shown on screen (tools and tests still get a full context).
  bool hidden = false;
  // A depth and stencil buffer of the window's own, and its multisampling (1: none), for a
  // renderer that draws straight into it. A window that cannot have the samples is made
  // without them.
  bool depthAndStencil = false;
  int samples = 1;
};

class Window {
 public:
  // Null (and a reason) when SDL has no video or no OpenGL 3.3 core context can be made.
  static std::unique_ptr<Window> create(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Takes every pending SDL event: quit and window close set closeRequested(), resizes
  // update Screen; each event, those included, is also given to `handler` (if any) and
  // returned.
  std::vector<SDL_Event> pollEvents(const std::function<void(const SDL_Event&)>& handler = {});
  bool closeRequested() const { return _closeRequested; }
  void requestClose() { _closeRequested = true; }

  // Shows the frame drawn since the last swap.
  void swap();
  // Waits what is left of the frame time (1 / targetFrameRate) since the last pace().
  void pace();
  void setTargetFrameRate(int fps) { _targetFrameRate = fps; }
  bool vsync() const { return _vsync; }

  int drawableWidth() const { return _drawableWidth; }
  int drawableHeight() const { return _drawableHeight; }
  // Drawable pixels per window coordinate (2 on a doubled-density display); pointer events
  // come in window coordinates.
  float pixelScale() const;
  // Reads the drawable size again and sets Screen to it.
  void updateScreenSize();
  // The video driver SDL chose ("x11", "wayland", "offscreen", …).
  std::string videoDriver() const;
  // How the context was reached on X11: "EGL" (the default, faster to open) or "GLX" (when
  // SDL_VIDEO_X11_FORCE_EGL=0 asks for it, or EGL could not make the window); "" elsewhere.
  const std::string& glInterface() const { return _glInterface; }

  SDL_Window* sdlWindow() const { return _window; }
  SDL_GLContext glContext() const { return _context; }

 private:
  Window() = default;
  // One try with the hints as they are; `driver` is the video driver SDL started.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error,
                                      std::string& driver);

  SDL_Window* _window = nullptr;
  SDL_GLContext _context = nullptr;
  std::string _glInterface;
  bool _closeRequested = false;
  bool _vsync = false;
  int _targetFrameRate = 60;
  int _drawableWidth = 0;
  int _drawableHeight = 0;
  [[maybe_unused]] uint64_t _lastPace = 0;  // the browser paces the frames itself
};

}  // namespace engine
