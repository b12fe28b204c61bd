/*
 * Implements the engine's UTF-16 text and its view: slicing and searching that clamp out-of-range
 * positions, decimal parsing, case mapping through CaseTable, UTF-8 and Latin-1 conversion, and %n
 * place-marker substitution for arg. The helpers in the unnamed namespace read code points,
 * pairing surrogates and reading a lone one as U+FFFD, and find markers. These are shared by the
 * case mapping, toUcs4, toUtf8 and both arg forms. Many Text members work through a TextView of
 * their own units.
 */
#include "Core/Text.h"

#include "Core/CaseTable.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <set>

namespace Core {

namespace {

bool isHigh(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}
bool isSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}
char32_t pairOf(char16_t high, char16_t low)
{
    // E.g. D83D with DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
}

constexpr char32_t Replacement = 0xFFFD;

// The code point at `i` of [0, end) and how many units it takes; a surrogate without its
// partner reads as U+FFFD.
char32_t codeAt(TextView t, Size i, Size end, Size& units)
{
    const char16_t u = t[i];
    units = 1;
    // A high surrogate pairs only when its partner lies before `end`; a high one at `end - 1`
    // reads as U+FFFD.
    if (isHigh(u) && i + 1 < end && isLow(t[i + 1])) {
        units = 2;
        return pairOf(u, t[i + 1]);
    }
    return isSurrogate(u) ? Replacement : char32_t(u);
}

// Whether a code unit of plain ASCII changes.
bool asciiChanges(CaseTable::Mapping which, char16_t c)
{
    return which == CaseTable::Mapping::Lower ? (c >= u'A' && c <= u'Z') : (c >= u'a' && c <= u'z');
}

// The text with every code point mapped. A high surrogate at the very end (or a run of them)
// is kept as it stands; any other surrogate without its partner becomes U+FFFD once a code
// point before it has changed, as in Qt, whose mapping passes unchanged text through whole.
Text convertCase(TextView t, CaseTable::Mapping which)
{
    Size end = t.size();
    // High surrogates at the end are left out of the mapping and copied back as they are at the
    // close.
    while (end > 0 && isHigh(t[end - 1]))
        --end;
    Size first = 0;
    // Finds the first unit that changes, checking ASCII directly and anything else through
    // CaseTable.
    for (Size units = 1; first < end; first += units) {
        const char16_t u = t[first];
        units = 1;
        if (u < 0x80) {
            if (asciiChanges(which, u))
                break;
            continue;
        }
        if (CaseTable::changes(which, codeAt(t, first, end, units)))
            break;
    }
    if (first >= end)
        return t.toString();

    std::u16string out;
    out.reserve(std::size_t(t.size()) + 8);
    // Units before the first change are copied verbatim, so a lone surrogate there stays as it is.
    out.append(t.view().substr(0, std::size_t(first)));
    char16_t mapped[CaseTable::MaxUnits];
    for (Size i = first, units = 1; i < end; i += units) {
        const char16_t u = t[i];
        units = 1;
        if (u < 0x80) {
            // Flipping bit 0x20 switches ASCII case, e.g. 'a' (0x61) to 'A' (0x41).
            out.push_back(asciiChanges(which, u) ? char16_t(u ^ 0x20) : u);
            continue;
        }
        // A mapping may give several units (up to MaxUnits), so the result can be longer than the
        // input.
        const int n = CaseTable::map(which, codeAt(t, i, end, units), mapped);
        out.append(mapped, std::size_t(n));
    }
    out.append(t.view().substr(std::size_t(end)));
    return Text(std::move(out));
}

// A place marker at `i` (a '%'): an optional L, then digits, of which at most `maxDigits`
// are read (any number when 0). Its number, with `next` just behind it; -1 when there is
// none or it is past `maxNumber`.
int markerOf(TextView t, Size i, Size& next, int maxDigits, long maxNumber)
{
    const auto digit = [&](Size j) { return j < t.size() && t[j] >= u'0' && t[j] <= u'9'; };
    Size j = i + 1;
    // "%L3" reads as marker 3, with the L skipped.
    if (j < t.size() && t[j] == u'L')
        ++j;
    if (!digit(j))
        return -1;
    long number = 0;
    for (int read = 0; digit(j) && (maxDigits == 0 || read < maxDigits); ++read, ++j)
        number = std::min(number * 10 + (t[j] - u'0'), maxNumber + 1);
    if (number > maxNumber)
        return -1;
    next = j;
    return int(number);
}

// A place marker of arg(): one or two digits.
int markerAt(TextView t, Size i, Size& next)
{
    return markerOf(t, i, next, 2, 99);
}

// Calls `f(at, next, number)` for each place marker of arg() in the text, in order.
template <typename F>
void forEachMarker(TextView t, F f)
{
    for (Size i = 0; i < t.size(); ++i) {
        if (t[i] != u'%')
            continue;
        Size next = 0;
        const int number = markerAt(t, i, next);
        if (number < 0)
            continue;
        f(i, next, number);
        // Scanning resumes just past the marker's digits, so touching markers such as "%1%2" are
        // both found, and "%%1" finds %1 at position 1.
        i = next - 1;
    }
}

// The same for several texts at once: any number of digits, up to 999.
int multiMarkerAt(TextView t, Size i, Size& next)
{
    return markerOf(t, i, next, 0, 999);
}

} // namespace

bool isSpace(char16_t c)
{
    // ASCII space and units 0x09 to 0x0D; any other ASCII unit is never space; above ASCII only
    // the listed units count.
    if (c == u' ' || (c >= 0x09 && c <= 0x0D))
        return true;
    if (c < 0x80)
        return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029
           || c == 0x202F || c == 0x205F || c == 0x3000;
}

// ---- TextView ----

TextView TextView::left(Size n) const
{
    // Compared unsigned, so a negative n is taken as huge and returns the whole view.
    if (std::size_t(n) >= std::size_t(size()))
        return *this;
    return TextView(data(), n);
}

TextView TextView::mid(Size position, Size n) const
{
    const Size length = size();
    if (position > length)
        return {};
    if (position < 0) {
        // E.g. mid(-2, 5) on 10 units: n + position = 3, giving units 0 to 2; mid(-2, 1) gives an
        // empty view.
        if (n < 0 || n + position >= length)
            return *this;
        if (n + position <= 0)
            return {};
        n += position;
        position = 0;
    } else if (std::size_t(n) > std::size_t(length - position)) {
        // Unsigned again: a negative n exceeds any remaining length and is cut to the end.
        n = length - position;
    }
    return TextView(data() + position, n);
}

void TextView::chop(Size n)
{
    // n of zero or less leaves the view; n past its size empties it.
    if (n > 0)
        m_view.remove_suffix(std::size_t(std::min(n, size())));
}

void TextView::truncate(Size n)
{
    if (n < size())
        m_view = m_view.substr(0, std::size_t(std::max<Size>(n, 0)));
}

Size TextView::indexOf(char16_t c, Size from) const
{
    // A start further back than the size finds nothing; -3 on a 10-unit text starts at 7.
    if (from < -size())
        return -1;
    if (from < 0)
        from += size();
    if (from >= size())
        return -1;
    const std::size_t at = m_view.find(c, std::size_t(from));
    return at == std::u16string_view::npos ? -1 : Size(at);
}

Size TextView::indexOf(TextView needle, Size from) const
{
    // A one-unit needle uses the character search, which finds nothing from a start further back
    // than the size.
    if (needle.size() == 1)
        return indexOf(needle[0], from);
    if (from < 0)
        from += size();
    // Compared unsigned: a start so far back that the needle would end before the text
    // finds nothing; one less far back searches from the beginning.
    if (std::size_t(needle.size() + from) > std::size_t(size()))
        return -1;
    // E.g. a 3-unit needle in 10 units from -12: from becomes -2, 3 - 2 = 1 fits, so the search
    // starts at 0; from -20 becomes -10, and -7 read unsigned is huge, giving -1.
    from = std::max<Size>(from, 0);
    const std::size_t at = m_view.find(needle.m_view, std::size_t(from));
    return at == std::u16string_view::npos ? -1 : Size(at);
}

TextView TextView::trimmed() const
{
    Size b = 0, e = size();
    // The result views the same units; an all-space text gives an empty view at its end.
    while (b < e && isSpace(at(b)))
        ++b;
    while (e > b && isSpace(at(e - 1)))
        --e;
    return TextView(data() + b, e - b);
}

long long TextView::toLongLong(bool* ok) const
{
    const auto fail = [ok] {
        if (ok)
            *ok = false;
        return 0LL;
    };
    const auto asciiSpace = [](char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); };
    // The number ends at a NUL, as a C string would.
    Size b = 0, e = std::min(size(), indexOf(u'\0') < 0 ? size() : indexOf(u'\0'));
    while (b < e && asciiSpace(at(b)))
        ++b;
    while (e > b && asciiSpace(at(e - 1)))
        --e;
    bool negative = false;
    if (b < e && (at(b) == u'-' || at(b) == u'+')) {
        negative = at(b) == u'-';
        ++b;
    }
    // Empty, all-space or sign-only text fails.
    if (b == e)
        return fail();
    // Gathered as a negative number, whose range reaches one further.
    long long value = 0;
    for (Size i = b; i < e; ++i) {
        const char16_t c = at(i);
        if (c < u'0' || c > u'9')
            return fail();
        const int digit = c - u'0';
        // Checked before the multiply, so value * 10 - digit never goes below LLONG_MIN.
        // "-9223372036854775808" fits exactly, while the same digits without '-' fail below, since
        // the positive range is one shorter.
        if (value < (LLONG_MIN + digit) / 10)
            return fail();
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == LLONG_MIN)
            return fail();
        value = -value;
    }
    if (ok)
        *ok = true;
    return value;
}

Text TextView::toString() const
{
    return Text(*this);
}

Text TextView::toLower() const
{
    return convertCase(*this, CaseTable::Mapping::Lower);
}

Text TextView::toUpper() const
{
    return convertCase(*this, CaseTable::Mapping::Upper);
}

std::u32string TextView::toUcs4() const
{
    std::u32string out;
    out.reserve(std::size_t(size()));
    for (Size i = 0, units = 1; i < size(); i += units)
        out.push_back(codeAt(*this, i, size(), units));
    return out;
}

int TextView::compare(TextView other, CaseSensitivity cs) const
{
    if (cs == CaseSensitivity::Sensitive) {
        const int c = m_view.compare(other.m_view);
        // Normalised to -1, 0 or 1.
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // Unit by unit: a low surrogate behind a high one folds as their code point, any other
    // unit as itself.
    const auto folded = [](char16_t u, char16_t& last) {
        char32_t c = u;
        if (isLow(u) && isHigh(last))
            c = pairOf(last, u);
        last = u;
        return CaseTable::fold(c);
    };
    // Each side tracks its own previous unit: a high surrogate compares as itself, and its pair
    // folds as one code point at the low unit.
    char16_t lastA = 0, lastB = 0;
    const Size n = std::min(size(), other.size());
    for (Size i = 0; i < n; ++i) {
        const char32_t a = folded(at(i), lastA);
        const char32_t b = folded(other.at(i), lastB);
        if (a != b)
            return a < b ? -1 : 1;
    }
    // Equal up to the shorter length: the shorter text sorts first.
    return size() == other.size() ? 0 : size() < other.size() ? -1 : 1;
}

std::vector<TextView> TextView::tokenize(char16_t separator) const
{
    std::vector<TextView> parts;
    Size from = 0;
    // Runs through from == size() so the last part is taken; ",a,,b," gives "a" and "b", and an
    // empty text gives no parts.
    while (from <= size()) {
        Size at = indexOf(separator, from);
        if (at < 0)
            at = size();
        if (at > from)
            parts.push_back(mid(from, at - from));
        from = at + 1;
    }
    return parts;
}

// ---- Text ----

Text Text::number(long long n)
{
    // 24 chars hold any 64-bit value with its sign (20 at most), so to_chars has room here.
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, n);
    return fromLatin1(std::string_view(digits, std::size_t(r.ptr - digits)));
}

Text Text::number(unsigned long long n)
{
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, n);
    return fromLatin1(std::string_view(digits, std::size_t(r.ptr - digits)));
}

Text Text::fromLatin1(std::string_view latin1)
{
    std::u16string out(latin1.size(), u'\0');
    // Read through unsigned char, so bytes 0x80 and up become code points 0x80 to 0xFF, not
    // negative values.
    std::transform(latin1.begin(), latin1.end(), out.begin(), [](char c) { return char16_t(static_cast<unsigned char>(c)); });
    return Text(std::move(out));
}

Text Text::fromUtf8(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b = byte(i);
        int extra = 0;
        char32_t c = 0, least = 0;
        if (b < 0x80) {
            out.push_back(char16_t(b));
            ++i;
            continue;
        }
        // Lead bytes C2 to DF, E0 to EF and F0 to F4 start 2-, 3- and 4-byte sequences; C0, C1, F5
        // and up and stray continuation bytes are replaced.
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            c = b & 0x1F;
            least = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            c = b & 0x0F;
            least = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            c = b & 0x07;
            least = 0x10000;
        } else {
            out.push_back(char16_t(Replacement));
            ++i;
            continue;
        }
        // The whole sequence must lie inside the input.
        bool sound = i + std::size_t(extra) < utf8.size();
        for (int k = 1; sound && k <= extra; ++k) {
            const unsigned char cont = byte(i + std::size_t(k));
            if ((cont & 0xC0) != 0x80)
                sound = false;
            else
                c = (c << 6) | (cont & 0x3F);
        }
        // Overlong forms (below `least`), values past U+10FFFF and surrogate values are rejected.
        // On failure only the lead byte is consumed, so E2 82 at the end gives U+FFFD for E2, then
        // another for 82.
        if (!sound || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(char16_t(Replacement));
            ++i;
            continue;
        }
        if (c < 0x10000) {
            out.push_back(char16_t(c));
        } else {
            // Above U+FFFF a surrogate pair is written, e.g. U+1F600 gives D83D DE00.
            out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
        i += std::size_t(extra) + 1;
    }
    return Text(std::move(out));
}

std::string Text::toUtf8() const
{
    std::string out;
    out.reserve(m_text.size());
    for (Size i = 0, units = 1; i < size(); i += units) {
        const char32_t c = codeAt(*this, i, size(), units);
        // A lone surrogate becomes '?', not the encoded U+FFFD that codeAt returned.
        if (units == 1 && isSurrogate(at(i))) {
            out.push_back('?');
        } else if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            // E.g. U+00E9 gives C3 A9.
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Both only ever shorten, so they erase: resize() carries its growing path too, which GCC
// inlines and then warns of (-Wrestrict) for sizes these calls can never reach.
void Text::chop(Size n)
{
    // n past the size erases from 0, leaving nothing.
    if (n > 0)
        m_text.erase(std::size_t(std::max<Size>(size() - n, 0)));
}

void Text::truncate(Size n)
{
    if (n < size())
        m_text.erase(std::size_t(std::max<Size>(n, 0)));
}

Text& Text::remove(Size position, Size n)
{
    if (position < 0)
        position += size();
    // E.g. remove(-3, 10) on "abcdef" starts at 3 and leaves "abc".
    if (std::size_t(position) >= std::size_t(size()) || n <= 0)
        return *this;
    m_text.erase(std::size_t(position), std::size_t(std::min(n, size() - position)));
    return *this;
}

Text Text::arg(TextView a) const
{
    const TextView t(*this);
    int lowest = INT_MAX;
    // Two passes: the first finds the lowest marker number, the second replaces every marker with
    // that number. "%2 and %1, %1" with "x" gives "%2 and x, x", and the inserted text is not
    // scanned again.
    forEachMarker(t, [&](Size, Size, int number) { lowest = std::min(lowest, number); });
    if (lowest == INT_MAX)
        return *this;
    std::u16string out;
    out.reserve(m_text.size() + std::size_t(a.size()));
    Size copied = 0;
    forEachMarker(t, [&](Size at, Size next, int number) {
        if (number == lowest) {
            out.append(t.view().substr(std::size_t(copied), std::size_t(at - copied)));
            out.append(a.view());
            copied = next;
        }
    });
    out.append(t.view().substr(std::size_t(copied)));
    return Text(std::move(out));
}

Text Text::multiArg(std::initializer_list<TextView> args) const
{
    const TextView t(*this);
    struct Marker {
        Size at, next;
        int number;
    };
    std::vector<Marker> markers;
    std::set<int> numbers;
    // A '%' in the last place starts no marker.
    for (Size i = 0; i + 1 < t.size();) {
        Size next = 0;
        const int number = t[i] == u'%' ? multiMarkerAt(t, i, next) : -1;
        if (number < 0) {
            ++i;
            continue;
        }
        markers.push_back({i, next, number});
        numbers.insert(number);
        i = next;
    }
    // The lowest numbers take the texts in turn; markers beyond them stay as written.
    std::vector<int> taken(numbers.begin(), numbers.end());
    // Numbers ranking past the count of texts stay as written: "%1 %2 %5" with two texts keeps %5.
    if (taken.size() > args.size())
        taken.resize(args.size());
    std::u16string out;
    Size copied = 0;
    for (const Marker& m : markers) {
        const auto it = std::find(taken.begin(), taken.end(), m.number);
        if (it == taken.end())
            continue;
        out.append(t.view().substr(std::size_t(copied), std::size_t(m.at - copied)));
        out.append(args.begin()[it - taken.begin()].view());
        copied = m.next;
    }
    out.append(t.view().substr(std::size_t(copied)));
    return Text(std::move(out));
}

Text join(const std::vector<Text>& parts, TextView separator)
{
    Text out;
    // No separator before the first part; an empty list gives an empty text.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out.append(separator);
        out.append(TextView(parts[i]));
    }
    return out;
}

TextView trimmedBlanks(TextView text)
{
    Size b = 0, e = text.size();
    // Only U+0020 counts here, unlike trimmed(): " \tx " gives "\tx".
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}

} // namespace Core
