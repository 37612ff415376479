// SPDX-License-Identifier: MIT
// How a field's value is written in a file when its C++ type allows more than one form (a
// Vector4 as a colour, an integer as a layer mask). Light, for the headers of value records.
#pragma once

namespace engine {

enum class FieldHint { None, Color, LayerMask };

}  // namespace engine
