// SPDX-License-Identifier: MIT
// The drawing buffer's pixels per CSS pixel. SDL sizes the canvas's buffer and scales every
// touch by this one function, so capping it here keeps the two in step. A phone's screen has
// two to three and a half device pixels per CSS pixel: at the cap the buffer has about half
// the pixels of a doubled-density screen, and the frame costs the GPU (or the software
// renderer a headless browser draws with) that much less, while the interface's text,
// drawn from distance fields, stays sharp. The page may set Module.hrMaxPixelRatio.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function() {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    var cap = Module['hrMaxPixelRatio'];
    if (typeof cap != 'number' || !(cap > 0)) cap = 1.5;
    return Math.min(ratio, cap);
  },
});
