/*
 * Reads what the author typed into a number box with one scanner. read walks the text once,
 * passing over blanks, tabs and line feeds wherever they stand, and takes a sign, an &H or &O
 * prefix, digits and, for decimals only, a fraction. It notes whether any digit was seen and
 * whether anything but blanks is left over. typedNumber keeps only the value, while isNumber needs
 * both a digit and nothing left over.
 */
#include "IDE/EditorNumbers.h"

#include <cmath>

namespace EditorNumbers {

namespace {

bool passedOver(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

int digitValue(QChar c, int base)
{
    int v = -1;
    if (c >= u'0' && c <= u'9')
        v = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f')
        v = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        v = c.unicode() - u'A' + 10;
    // A character that is no digit, or a digit too high for the base such as 9 in octal or A in
    // decimal, gives -1 and ends the number.
    return v < base ? v : -1;
}

struct Reading {
    double value = 0;
    bool digits = false;   // at least one digit was read
    bool complete = false; // nothing but passed-over characters follows the number
};

Reading read(QStringView text)
{
    Reading r;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto skip = [&] {
        while (i < n && passedOver(text[i]))
            ++i;
    };
    skip();
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
        skip();
    }
    int base = 10;
    if (i + 1 < n && text[i] == u'&') {
        const QChar p = text[i + 1].toUpper();
        if (p == u'H' || p == u'O') {
            base = p == u'H' ? 16 : 8;
            i += 2;
            skip();
        }
    }
    // The skip after each digit is what joins "1 2" into 12. For "&H1F" the loop takes 1, then
    // 1*16+15 = 31.
    for (int d; i < n && (d = digitValue(text[i], base)) >= 0; skip()) {
        r.value = r.value * base + d;
        r.digits = true;
        ++i;
    }
    // Only decimals take a fraction: "3.25" adds 2*0.1 and 5*0.01 to 3.
    if (base == 10 && i < n && text[i] == u'.') {
        ++i;
        skip();
        double scale = 0.1;
        for (int d; i < n && (d = digitValue(text[i], 10)) >= 0; skip()) {
            r.value += d * scale;
            scale /= 10;
            r.digits = true;
            ++i;
        }
    }
    if (negative)
        r.value = -r.value;
    // Without digits the value is reset, so "-" alone gives 0 and not negative zero.
    if (!r.digits)
        r.value = 0;
    skip();
    r.complete = i == n;
    return r;
}

} // namespace

double typedNumber(QStringView text)
{
    return read(text).value;
}

bool isNumber(QStringView text)
{
    const Reading r = read(text);
    return r.digits && r.complete;
}

bool isWhole(double value)
{
    // isfinite must hold as well, because floor leaves infinity unchanged and infinity would
    // otherwise count as whole.
    return std::isfinite(value) && std::floor(value) == value;
}

} // namespace EditorNumbers
