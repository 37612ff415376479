// SPDX-License-Identifier: MIT
// The SDL window and its OpenGL context.
#include "engine/render/window.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/core/screen.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

namespace engine {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Mesa keeps a few small allocations for the life of the process and unloads its driver
// when the context goes. The leak check at exit then sees addresses in no module and
// cannot tell the driver's leaks from ours. Marking the driver's libraries "never unload"
// lets it name them, so that the suppressions can silence exactly those and nothing else.
void keepGlDriverLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        if (name && (std::strstr(name, "/dri/") || std::strstr(name, "libEGL_mesa") ||
                     std::strstr(name, "libGLX_mesa") || std::strstr(name, "libgallium") ||
                     std::strstr(name, "libLLVM") || std::strstr(name, "libglapi"))) {
          dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}
#else
void keepGlDriverLoaded() {}
#endif

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The GL driver's modules are loaded at run time, so their thread-local blocks are allocated
// on first use, from the sanitizer's heap. The runtime of our compiler (g++ 12) tells such a
// block's size by a guess from an older C library: a block that starts 16 bytes into a page
// is taken to carry a header there, and the 16 bytes it reads are the allocator's own chunk
// header. Where the heap happens to put a block so (the test program's arguments alone move
// it), the exit leak check scans a range that is no memory and its thread dies of signal 11.
// Without the runtime's watch on thread-local lookups, those blocks go unscanned: the leak
// check stays on and can only report more, never less, and what the driver's blocks hold
// is the driver's, which the suppressions silence anyway. Every program that opens a window
// links this file.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

std::unique_ptr<Window> Window::create(const WindowOptions& options, std::string& error) {
#if defined(__EMSCRIPTEN__)
  std::string driver;
  return open(options, error, driver);
#else
  // On X11, SDL reaches OpenGL through GLX unless told otherwise. EGL makes the same
  // context in well under half the time (under Xvfb with Mesa: 45 ms against 120 ms for
  // the window, the largest single cost of a windowed start). Set at the lowest priority:
  // SDL_VIDEO_X11_FORCE_EGL in the environment still decides, and a machine whose EGL
  // cannot make the window gets GLX.
  std::string driver;
  if (std::getenv(SDL_HINT_VIDEO_X11_FORCE_EGL)) return open(options, error, driver);
  // Held across both tries: started again after a failed EGL try, SDL's X11 driver now and
  // then did not come back and left the retry on the off-screen driver.
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "1", SDL_HINT_DEFAULT);
  const bool held = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  std::unique_ptr<Window> w = open(options, error, driver);
  if (!w && driver == "x11") {
    const std::string eglError = error;
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "0", SDL_HINT_DEFAULT);
    w = open(options, error, driver);
    if (!w) error = fmt::format("{} (through EGL: {})", error, eglError);
  }
  if (held) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return w;
#endif
}

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error,
                                     std::string& driver) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = fmt::format("cannot start SDL video: {}", SDL_GetError());
    return nullptr;
  }
  driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  std::unique_ptr<Window> w(new Window());
#if !defined(__EMSCRIPTEN__)
  if (driver == "x11") {
    w->_glInterface = SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE) ? "EGL" : "GLX";
  }
#endif
#if defined(__EMSCRIPTEN__)
  // WebGL2.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  constexpr const char* kContextName = "an OpenGL ES 3.0 (WebGL2)";
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  constexpr const char* kContextName = "an OpenGL 3.3 core";
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // Without depthAndStencil the scene has its own depth buffer and the window's buffer only
  // receives the finished frame.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.depthAndStencil ? 24 : 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, options.depthAndStencil ? 8 : 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  // With the samples asked for first, then (should the driver refuse them) without.
  for (int samples : {std::max(options.samples, 1), 1}) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
    w->_window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(options.width, 1), std::max(options.height, 1), flags);
    if (!w->_window) {
      error = fmt::format("cannot open a window ({} video): {}",
                          SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "no",
                          SDL_GetError());
      if (samples > 1) continue;
      return nullptr;  // the destructor ends the video it started
    }
    w->_context = SDL_GL_CreateContext(w->_window);
    if (w->_context) break;
    error = fmt::format("cannot make {} context: {}", kContextName, SDL_GetError());
    if (samples == 1) return nullptr;  // the destructor closes the window
    SDL_DestroyWindow(w->_window);
    w->_window = nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  if (!w->_context) return nullptr;
  error.clear();
  SDL_GL_MakeCurrent(w->_window, w->_context);
  keepGlDriverLoaded();
#if defined(__EMSCRIPTEN__)
  // The page's animation frames pace the loop; a swap interval would ask for a main loop
  // that does not exist yet.
  w->_vsync = true;
#else
  // Adaptive vsync first (a late frame tears instead of waiting a whole refresh), then plain.
  w->_vsync = options.vsync && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
  if (!options.vsync) SDL_GL_SetSwapInterval(0);
#endif
  w->_targetFrameRate = options.targetFrameRate;
  w->updateScreenSize();
  return w;
}

Window::~Window() {
  if (_context) SDL_GL_DeleteContext(_context);
  if (_window) SDL_DestroyWindow(_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::vector<SDL_Event> Window::pollEvents(const std::function<void(const SDL_Event&)>& handler) {
  std::vector<SDL_Event> events;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) _closeRequested = true;
    if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(_window)) {
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) _closeRequested = true;
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_RESIZED) {
        updateScreenSize();
      }
    }
    if (handler) handler(e);
    events.push_back(e);
  }
  return events;
}

void Window::swap() { SDL_GL_SwapWindow(_window); }

void Window::pace() {
#if defined(__EMSCRIPTEN__)
  // Waiting here would block the page; the browser calls each frame at its own rate.
#else
  const uint64_t now = SDL_GetPerformanceCounter();
  const uint64_t freq = SDL_GetPerformanceFrequency();
  if (_targetFrameRate <= 0 || _lastPace == 0) {
    _lastPace = now;
    return;
  }
  const uint64_t frame = freq / static_cast<uint64_t>(_targetFrameRate);
  uint64_t due = _lastPace + frame;
  if (now < due) {
    // Sleep most of the rest, then spin the last stretch: sleeps overshoot by a millisecond
    // or so, which is a tenth of a 60 Hz frame.
    uint64_t ms = (due - now) * 1000 / freq;
    if (ms > 2) SDL_Delay(static_cast<Uint32>(ms - 1));
    while (SDL_GetPerformanceCounter() < due) {
    }
    _lastPace = due;
  } else {
    // Late (or vsync already waited): count from now, without trying to catch up.
    _lastPace = now - freq / 1000 > due ? now : due;
  }
#endif
}

float Window::pixelScale() const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(_window, &ww, &wh);
  return ww > 0 ? static_cast<float>(_drawableWidth) / static_cast<float>(ww) : 1.0f;
}

void Window::updateScreenSize() {
  SDL_GL_GetDrawableSize(_window, &_drawableWidth, &_drawableHeight);
  if (_drawableWidth <= 0 || _drawableHeight <= 0) {
    SDL_GetWindowSize(_window, &_drawableWidth, &_drawableHeight);
  }
  Screen::setSize(_drawableWidth, _drawableHeight);
}

std::string Window::videoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

}  // namespace engine
