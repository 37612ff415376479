// SPDX-License-Identifier: MIT
// Every engine type that scene files may name, registered with the data layer in one call.
#pragma once

namespace engine {

// Idempotent; the program calls it before the first scene loads and before --validate.
void registerEngineTypes();

}  // namespace engine
