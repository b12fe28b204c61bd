/*
 * Implements the reading of numbers from tokens and the checked arithmetic declared in Numbers.h.
 * leadingDecimal does the scanning, and toLong and toShort round its result with a range check.
 * Whole and Pair parse their token when built but hold an out-of-range number back until get() is
 * called. add and subtract use compiler overflow builtins, so every overflow becomes error 6.
 */
#include "Engine/Numbers.h"

#include <cmath>
#include <limits>

namespace Numbers {

double leadingDecimal(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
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
        // Digits accumulate in a double: for "12.5", 12 comes from the whole part and 0.5 from the
        // fraction. ".5" reads 0.5 because fraction digits also set any.
        value = value * 10 + (text[i].unicode() - u'0');
        any = true;
        ++i;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        double scale = 0.1;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            value += (text[i].unicode() - u'0') * scale;
            scale /= 10;
            any = true;
            ++i;
        }
    }
    // A text with no digit, such as "-", "." or "abc", reads 0 whatever its sign.
    if (!any)
        return 0;
    return negative ? -value : value;
}

namespace {
template <typename T>
T roundedTo(double value)
{
    const double r = std::nearbyint(value); // the default rounding: halves to even
    // For example, 2.5 rounds to 2 and 3.5 to 4, while 32767.6 rounds to 32768, which is error 6
    // for toShort.
    if (!std::isfinite(r) || r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        throw VbError::overflow();
    return T(r);
}
} // namespace

qint32 toLong(double value)
{
    return roundedTo<qint32>(value);
}

qint16 toShort(double value)
{
    return roundedTo<qint16>(value);
}

qint16 shortOf(qint64 value)
{
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        throw VbError::overflow();
    return qint16(value);
}

qint32 longOf(qint64 value)
{
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw VbError::overflow();
    return qint32(value);
}

bool readPair(const QString& token, qint32& a, qint32& b)
{
    return Pair(token).get(a, b);
}

Whole::Whole(double leading)
{
    // As toLong rounds and checks it.
    const double r = std::nearbyint(leading);
    // An out-of-range number sets fits to false instead of throwing; get() raises error 6 when the
    // value is asked for.
    fits = std::isfinite(r) && r >= double(std::numeric_limits<qint32>::min())
           && r <= double(std::numeric_limits<qint32>::max());
    value = fits ? qint32(r) : 0;
}

Whole::Whole(QStringView token)
{
    // Most tokens are a few digits: read those as they stand, and any other token as its
    // leading number rounded.
    qsizetype i = 0;
    const qsizetype n = token.size();
    while (i < n && token[i] == u' ')
        ++i;
    const bool negative = i < n && token[i] == u'-';
    if (i < n && (token[i] == u'-' || token[i] == u'+'))
        ++i;
    const qsizetype first = i;
    qint32 v = 0;
    // At most nine digits are read directly, since 999999999 always fits a qint32.
    while (i < n && i - first < 9 && token[i] >= u'0' && token[i] <= u'9')
        v = v * 10 + (token[i++].unicode() - u'0');
    const bool more = i < n && ((token[i] >= u'0' && token[i] <= u'9') || token[i] == u'.');
    // "12" and "-7x" take this path and read 12 and -7. A tenth digit, as in "1234567890", or a
    // ".", as in "3.5", sends the token to leadingDecimal.
    if (i > first && !more) {
        value = negative ? -v : v;
        fits = true;
        return;
    }
    *this = Whole(leadingDecimal(token));
}

Pair::Pair(QStringView token)
{
    // A token is a word or two; a plain loop finds the "-" sooner than a search set up for long texts.
    qsizetype dash = 0;
    while (dash < token.size() && token[dash] != u'-')
        ++dash;
    present = dash < token.size();
    if (present) {
        // The first part keeps the dash, where Whole's digit scan stops, and the second part is
        // the whole text after the first dash.
        first = Whole(token.left(dash + 1));
        second = Whole(token.mid(dash + 1));
    }
}

qint32 add(qint32 a, qint32 b)
{
    qint32 r;
    // The builtin reports overflow instead of wrapping, so 2147483647 + 1 throws error 6.
    if (__builtin_add_overflow(a, b, &r))
        throw VbError::overflow();
    return r;
}

qint32 subtract(qint32 a, qint32 b)
{
    qint32 r;
    if (__builtin_sub_overflow(a, b, &r))
        throw VbError::overflow();
    return r;
}

} // namespace Numbers
