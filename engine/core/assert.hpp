// SPDX-License-Identifier: MIT
// Programming errors: a broken invariant stops the program with a message.
#pragma once

#include <cstdio>
#include <cstdlib>

// Prints the place, the condition's text and `msg` to stderr, then aborts. It does not depend on
// NDEBUG, so the condition is evaluated in every build. The do-while makes it one statement,
// usable in an unbraced if.
#define ENGINE_ASSERT(cond, msg)                                                                 \
  do {                                                                                           \
    if (!(cond)) {                                                                               \
      std::fprintf(stderr, "%s:%d: assertion failed: %s: %s\n", __FILE__, __LINE__, #cond, msg); \
      std::abort();                                                                              \
    }                                                                                            \
  } while (0)
