#pragma once
// Reading numbers out of action-text tokens and doing flag arithmetic, with the range checks
// that a 32-bit or 16-bit value needs: an out-of-range value is error 6 (overflow), never
// undefined behaviour.

#include "Core/VbError.h"


namespace Numbers {

// The leading number of an action-text token or a stored text, the engine's rule: leading
// blanks skipped, then an optional sign, digits, and optionally a decimal point with fraction
// digits, up to the first character that cannot continue it. A text that does not begin with
// a number reads as 0 ("5-7" reads 5). The editors read typed numbers by another rule
// (EditorNumbers::typedNumber).
double leadingDecimal(Core::TextView text);

// Rounded to the nearest whole number, an exact half to the even neighbour; error 6 outside
// the range.
std::int32_t toLong(double value);
std::int16_t toShort(double value);

// A token read as a signed 32-bit / 16-bit number.
inline std::int32_t readLong(Core::TextView token) { return toLong(leadingDecimal(token)); }
inline std::int16_t readShort(Core::TextView token) { return toShort(leadingDecimal(token)); }

// A pair "a-b": false when the text holds no "-". Else a is read from the text up to and
// including its first "-", b from the text behind it ("3-5" gives 3 and 5, "-5-3" gives 0
// and 5, "3--5" gives 3 and -5).
bool readPair(const Core::Text& token, std::int32_t& a, std::int32_t& b);

// A token's number read ahead of its use, as readLong reads it; a number beyond 32 bits is
// error 6 only when it is asked for.
// Error 6, thrown out of line: a check that passes then costs only its test, and the small
// readers around it stay small enough to be inlined.
[[noreturn]] void overflowed();

struct Whole {
    Whole() = default;
    explicit Whole(double leading);
    explicit Whole(Core::TextView token);
    std::int32_t get() const
    {
        if (!fits)
            overflowed();
        return value;
    }

    std::int32_t value = 0;
    bool fits = true;
};

// A token's pair read ahead of its use, as readPair reads it; a number beyond 32 bits is
// error 6 only when the pair is asked for.
struct Pair {
    Pair() = default;
    explicit Pair(Core::TextView token);
    // False when the token holds no "-"; error 6 when a number does not fit.
    bool get(std::int32_t& a, std::int32_t& b) const
    {
        if (!present)
            return false;
        a = first.get();
        b = second.get();
        return true;
    }

    bool present = false;
    Whole first, second;
};

// Checked 32-bit arithmetic: error 6 when the result does not fit.
inline std::int32_t add(std::int32_t a, std::int32_t b)
{
    std::int32_t r;
    if (__builtin_add_overflow(a, b, &r))
        overflowed();
    return r;
}
inline std::int32_t subtract(std::int32_t a, std::int32_t b)
{
    std::int32_t r;
    if (__builtin_sub_overflow(a, b, &r))
        overflowed();
    return r;
}

// A 16-bit / 32-bit value of a wider whole number; error 6 when it does not fit.
std::int16_t shortOf(std::int64_t value);
std::int32_t longOf(std::int64_t value);

} // namespace Numbers
