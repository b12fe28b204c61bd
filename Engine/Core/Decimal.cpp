/*
 * Tries 1 to 17 significant digits in %g until strtod reads the text back as the same double, so
 * 0.1 stops at one digit.
 */
#include "Engine/Core/Decimal.h"

#include <cstdio>
#include <cstdlib>

namespace Core {

Text decimalText(double value)
{
    char buffer[40];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value)
            break;
    }
    return Text::fromLatin1(buffer);
}

} // namespace Core
