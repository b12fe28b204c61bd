#pragma once
// Reading numbers out of action-text tokens and doing flag arithmetic, with the range checks
// that a 32-bit or 16-bit value needs: an out-of-range value is error 6 (overflow), never
// undefined behaviour.

#include "Platform/Database/VbError.h"

#include <QString>
#include <QStringView>

namespace Numbers {

// The leading number of an action-text token or a stored text, the engine's rule: leading
// blanks skipped, then an optional sign, digits, and optionally a decimal point with fraction
// digits, up to the first character that cannot continue it. A text that does not begin with
// a number reads as 0 ("5-7" reads 5). The editors read typed numbers by another rule
// (EditorNumbers::typedNumber).
double leadingDecimal(QStringView text);

// Rounded to the nearest whole number, an exact half to the even neighbour; error 6 outside
// the range.
qint32 toLong(double value);
qint16 toShort(double value);

// A token read as a signed 32-bit / 16-bit number.
inline qint32 readLong(QStringView token) { return toLong(leadingDecimal(token)); }
inline qint16 readShort(QStringView token) { return toShort(leadingDecimal(token)); }

// A pair "a-b": false when the text holds no "-". Else a is read from the text up to and
// including its first "-", b from the text behind it ("3-5" gives 3 and 5, "-5-3" gives 0
// and 5, "3--5" gives 3 and -5).
bool readPair(const QString& token, qint32& a, qint32& b);

// A token's number read ahead of its use, as readLong reads it; a number beyond 32 bits is
// error 6 only when it is asked for.
struct Whole {
    Whole() = default;
    explicit Whole(double leading);
    explicit Whole(QStringView token);
    qint32 get() const
    {
        if (!fits)
            throw VbError::overflow();
        return value;
    }

    qint32 value = 0;
    bool fits = true;
};

// A token's pair read ahead of its use, as readPair reads it; a number beyond 32 bits is
// error 6 only when the pair is asked for.
struct Pair {
    Pair() = default;
    explicit Pair(QStringView token);
    // False when the token holds no "-"; error 6 when a number does not fit.
    bool get(qint32& a, qint32& b) const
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
qint32 add(qint32 a, qint32 b);
qint32 subtract(qint32 a, qint32 b);

// A 16-bit / 32-bit value of a wider whole number; error 6 when it does not fit.
qint16 shortOf(qint64 value);
qint32 longOf(qint64 value);

} // namespace Numbers
