#pragma once
// A real number as the engine shows it in text: the shortest decimal form that reads back as
// the same number, written as the desktop has always written a stored real ("0.1", "1234.5",
// "1e+05", "1.234e-05", "5e-324", "inf", "nan"; negative zero is "0"). The exponent form is
// taken only where it is shorter than the plain one, and its exponent has two digits at least.
// The text does not depend on the process's locale.

#include "Core/Text.h"

namespace Core {

Text decimalText(double value);

} // namespace Core
