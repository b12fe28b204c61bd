/*
 * Turns an adventure's colour value into a CSS "#rrggbb" string. A value with the high bit set
 * picks a fixed palette entry by its low bits, and any other value is read as red, green and blue
 * bytes. A value that fits neither case throws overflow.
 */
#include "web/runtime/Colours.h"

#include "Core/VbError.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace Web {

namespace {
constexpr std::uint32_t SystemBit = 0x80000000u;
constexpr std::array<std::uint32_t, 25> SystemPalette = {
    0xf0f0f0, 0x3a6ea5, 0x0078d7, 0xbfcddb, 0xf0f0f0, 0xffffff, 0x646464, 0x000000, 0x000000,
    0xffffff, 0xb4b4b4, 0xf4f7fc, 0xababab, 0x0078d7, 0xffffff, 0xf0f0f0, 0xa0a0a0, 0x6d6d6d,
    0x000000, 0x000000, 0xffffff, 0x696969, 0xe3e3e3, 0x000000, 0xffffe1,
};
} // namespace

std::string cssColour(Core::Colour colour)
{
    const auto v = std::uint32_t(colour.value);
    unsigned red = 0, green = 0, blue = 0;
    if (v & SystemBit) {
        const std::uint32_t index = v & ~SystemBit;
        if (index >= SystemPalette.size())
            throw VbError::overflow();
        const std::uint32_t rgb = SystemPalette[index]; // written as 0xRRGGBB
        red = (rgb >> 16) & 0xFF;
        green = (rgb >> 8) & 0xFF;
        blue = rgb & 0xFF;
    } else {
        // A plain colour keeps red in its low byte: 0x0000FF gives "#ff0000" and 0xFF0000 gives
        // "#0000ff".
        if (v > 0xFFFFFFu)
            throw VbError::overflow();
        red = v & 0xFF;
        green = (v >> 8) & 0xFF;
        blue = (v >> 16) & 0xFF;
    }
    // Seven characters and the terminator fill the buffer exactly.
    char out[8];
    std::snprintf(out, sizeof out, "#%02x%02x%02x", red, green, blue);
    return out;
}

} // namespace Web
