/*
 * Reads numbers out of text tokens and turns them into checked 32-bit or 16-bit values, throwing a
 * VbError overflow when a value does not fit. leadingDecimal is the shared reader, and toLong and
 * toShort round its result and range-check it. Whole and Pair read a token when they are built but
 * only record a value that does not fit. The overflow is thrown only when get() is called, and
 * readPair asks for it at once.
 */
#include "Core/Numbers.h"

#include <cmath>
#include <limits>

namespace Numbers {

// Digits accumulate in a double, so a long digit run cannot overflow here. A sign or "." with no
// digits sets nothing, so "-." reads 0 and "+7.25z" reads 7.25.
double leadingDecimal(Core::TextView text)
{
    Core::Size i = 0;
    const Core::Size n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    double value = 0;
    bool any = false;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i] - u'0');
        any = true;
        ++i;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        double scale = 0.1;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            value += (text[i] - u'0') * scale;
            scale /= 10;
            any = true;
            ++i;
        }
    }
    if (!any)
        return 0;
    return negative ? -value : value;
}

namespace {
template <typename T>
T roundedTo(double value)
{
    const double r = std::nearbyint(value); // the default rounding: halves to even
    // NaN and infinity fail the isfinite test. For int16_t, 32767.4 rounds to 32767 and passes,
    // while 32767.5 rounds to the even 32768 and throws.
    if (!std::isfinite(r) || r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        throw VbError::overflow();
    return T(r);
}
} // namespace

std::int32_t toLong(double value)
{
    return roundedTo<std::int32_t>(value);
}

std::int16_t toShort(double value)
{
    return roundedTo<std::int16_t>(value);
}

std::int16_t shortOf(std::int64_t value)
{
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        throw VbError::overflow();
    return std::int16_t(value);
}

std::int32_t longOf(std::int64_t value)
{
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw VbError::overflow();
    return std::int32_t(value);
}

bool readPair(const Core::Text& token, std::int32_t& a, std::int32_t& b)
{
    return Pair(token).get(a, b);
}

Whole::Whole(double leading)
{
    // As toLong rounds and checks it.
    const double r = std::nearbyint(leading);
    fits = std::isfinite(r) && r >= double(std::numeric_limits<std::int32_t>::min())
           && r <= double(std::numeric_limits<std::int32_t>::max());
    value = fits ? std::int32_t(r) : 0;
}

Whole::Whole(Core::TextView token)
{
    // Most tokens are a few digits: read those as they stand, and any other token as its
    // leading number rounded.
    Core::Size i = 0;
    const Core::Size n = token.size();
    while (i < n && token[i] == u' ')
        ++i;
    const bool negative = i < n && token[i] == u'-';
    if (i < n && (token[i] == u'-' || token[i] == u'+'))
        ++i;
    const Core::Size first = i;
    std::int32_t v = 0;
    // At most nine digits are taken, so v stays below 1,000,000,000 and cannot overflow. "5-7"
    // stops at "-" and gives 5 here, while "1234567890" or "2.5" leaves more set and takes the
    // slow path.
    while (i < n && i - first < 9 && token[i] >= u'0' && token[i] <= u'9')
        v = v * 10 + (token[i++] - u'0');
    const bool more = i < n && ((token[i] >= u'0' && token[i] <= u'9') || token[i] == u'.');
    if (i > first && !more) {
        value = negative ? -v : v;
        fits = true;
        return;
    }
    *this = Whole(leadingDecimal(token));
}

Pair::Pair(Core::TextView token)
{
    // A token is a word or two; a plain loop finds the "-" sooner than a search set up for long texts.
    Core::Size dash = 0;
    while (dash < token.size() && token[dash] != u'-')
        ++dash;
    present = dash < token.size();
    if (present) {
        // The left part keeps the dash, where the reader stops. "-5-3" gives "-", which reads 0,
        // and then "5-3", which reads 5.
        first = Whole(token.left(dash + 1));
        second = Whole(token.mid(dash + 1));
    }
}

void overflowed()
{
    throw VbError::overflow();
}

} // namespace Numbers
