// SPDX-License-Identifier: MIT
// Puts the user-interface types in the data layer: Canvas, RectTransform, Image, Text and
// Button with their fields, and the enums they use.
#pragma once

namespace engine {

// Once, before scenes load; calling it again changes nothing.
void registerUiTypes();

}  // namespace engine
