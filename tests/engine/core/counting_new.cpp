// SPDX-License-Identifier: MIT
// This program counts its heap allocations (the object pool's and callbacks' tests read them).
#include "tests/support/counting_new.hpp"
