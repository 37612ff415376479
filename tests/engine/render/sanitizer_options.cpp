// SPDX-License-Identifier: MIT
// Under the sanitizers, this program's exit leak check is off. With the GL driver's worker
// threads still alive at exit, the leak checker's own thread crashed while scanning the main
// thread (signal 11 inside the sanitizer runtime, never a leak report) in one screen-size test,
// and only under ctest. Address and undefined-behaviour checks stay on for every render test;
// the other suites keep their leak checks.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif
