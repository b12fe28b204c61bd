#include "Core/Decimal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Core {

namespace {

// The significant digits of a positive finite number and the decimal exponent of the first.
struct Digits {
    char digit[24];
    int count = 0;
    int exponent = 0;
};

// The nearest decimal of `precision` significant digits. The C library rounds correctly; its
// decimal point follows the process's locale, so only the digits and the exponent are read.
Digits nearest(double value, int precision)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
    Digits d;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digit[d.count++] = *p;
    if (*p == 'e')
        d.exponent = std::atoi(p + 1);
    return d;
}

// Whether the digits read back as the value. They are written as a whole number with an
// exponent, so that no decimal point (a locale's) is involved.
bool readsBackAs(const Digits& d, double value)
{
    char buffer[48];
    char* p = std::copy(d.digit, d.digit + d.count, buffer);
    *p++ = 'e';
    int exponent = d.exponent - (d.count - 1);
    if (exponent < 0) {
        *p++ = '-';
        exponent = -exponent;
    }
    char reversed[8];
    int n = 0;
    do {
        reversed[n++] = char('0' + exponent % 10);
        exponent /= 10;
    } while (exponent > 0);
    while (n > 0)
        *p++ = reversed[--n];
    *p = '\0';
    return std::strtod(buffer, nullptr) == value;
}

// The next decimal of as many digits away from zero: 1.29 -> 1.30, 9.99 -> 10.0.
Digits nextUp(Digits d)
{
    int i = d.count - 1;
    while (i >= 0 && d.digit[i] == '9')
        d.digit[i--] = '0';
    if (i >= 0) {
        ++d.digit[i];
    } else {
        d.digit[0] = '1';
        ++d.exponent;
    }
    return d;
}

// The nearest decimal of `precision` (below 17) digits, taken from the seventeen digits of the
// value: rounding those again gives what rounding the value gives, except where they end in
// exactly half a unit of the shorter form, and there the C library is asked.
Digits rounded(const Digits& seventeen, int precision, double value)
{
    const char* tail = seventeen.digit + precision;
    const char* end = seventeen.digit + seventeen.count;
    bool pastHalf = false;
    for (const char* p = tail + 1; p < end && !pastHalf; ++p)
        pastHalf = *p != '0';
    if (*tail == '5' && !pastHalf)
        return nearest(value, precision);
    Digits d = seventeen;
    d.count = precision;
    return *tail > '5' || (*tail == '5' && pastHalf) ? nextUp(d) : d;
}

// The fewest significant digits that read back as the value, and of those the nearest to it.
Digits shortest(double value)
{
    const Digits seventeen = nearest(value, 17); // seventeen digits always read back
    if (value < DBL_MIN) {
        // Below the normal numbers those that read back lie evenly around the value, so when
        // the nearest decimal of n digits is not among them, none of fewer digits is.
        Digits found = seventeen;
        int low = 1, high = 17;
        while (low < high) {
            const int middle = (low + high) / 2;
            const Digits d = rounded(seventeen, middle, value);
            if (readsBackAs(d, value)) {
                found = d;
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        return found;
    }
    // A normal number's neighbours are nearer to it than decimals of 15 digits are to each
    // other, so at most one such decimal reads back, and with its trailing zeros dropped it is
    // the shortest. A power of two has its lower neighbour twice as near as its upper one: the
    // decimal just above the nearest one may read back where the nearest (below) does not.
    int mantissaExponent = 0;
    const bool powerOfTwo = std::frexp(value, &mantissaExponent) == 0.5;
    for (int precision = 15; precision < 17; ++precision) {
        const Digits d = rounded(seventeen, precision, value);
        if (readsBackAs(d, value))
            return d;
        if (powerOfTwo) {
            const Digits up = nextUp(d);
            if (readsBackAs(up, value))
                return up;
        }
    }
    return seventeen;
}

} // namespace

Text decimalText(double value)
{
    if (std::isnan(value))
        return Text(u"nan");
    if (std::isinf(value))
        return Text(value < 0 ? u"-inf" : u"inf");
    if (value == 0)
        return Text(u"0"); // negative zero too
    std::string out;
    if (value < 0)
        out += '-';
    Digits d = shortest(std::fabs(value));
    while (d.count > 1 && d.digit[d.count - 1] == '0')
        --d.count;
    const int n = d.count;
    const int e = d.exponent;

    // The exponent form when it is strictly shorter than the plain one: 1e+05, but 10000 and
    // 0.001; two exponent digits at least.
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    const int scientificLength = n + (n > 1 ? 1 : 0) + int(std::char_traits<char>::length(exponent));
    const int plainLength = e < 0 ? n + 1 - e : n > e + 1 ? n + 1 : e + 1;
    if (scientificLength < plainLength) {
        out += d.digit[0];
        if (n > 1) {
            out += '.';
            out.append(d.digit + 1, std::size_t(n - 1));
        }
        out += exponent;
    } else if (e < 0) {
        out += "0.";
        out.append(std::size_t(-e - 1), '0');
        out.append(d.digit, std::size_t(n));
    } else if (n > e + 1) {
        out.append(d.digit, std::size_t(e + 1));
        out += '.';
        out.append(d.digit + e + 1, std::size_t(n - e - 1));
    } else {
        out.append(d.digit, std::size_t(n));
        out.append(std::size_t(e + 1 - n), '0');
    }
    return Text::fromLatin1(out);
}

} // namespace Core
