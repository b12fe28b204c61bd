#pragma once
// A real number as the engine shows it in text: the shortest decimal form that reads back as
// the same number, written as the desktop has always written a stored real.

#include "Engine/Core/Text.h"

namespace Core {

Text decimalText(double value);

} // namespace Core
