/*
 * Maps one code point to lower case, upper case or its folded form through the table that `which`
 * selects. A code with a special entry takes that entry's run of UTF-16 units from specialUnits.
 * Otherwise a code inside a range, on that range's stride, is shifted by the range's delta.
 * Otherwise the code stays as it is. fold reads the fold ranges only, never the specials, so it
 * always yields a single code point.
 */
#include "Core/CaseTable.h"

#include <algorithm>

namespace Core::CaseTable {

namespace {

const Table& tableOf(Mapping which)
{
    switch (which) {
    case Mapping::Lower: return lowerTable;
    case Mapping::Upper: return upperTable;
    case Mapping::Fold: break;
    }
    return foldTable;
}

// The range that holds the code point; none when no range maps it.
const Range* rangeOf(const Table& t, char32_t c)
{
    const Range* end = t.ranges + t.rangeCount;
    // The ranges are sorted by their last code, so lower_bound gives the first range ending at or
    // after c. A code before that range's first, or off its stride (with stride 2 from 0x100,
    // 0x103 say), is not mapped.
    const Range* r = std::lower_bound(t.ranges, end, c, [](const Range& range, char32_t code) { return range.last < code; });
    if (r == end || r->first > c || (c - r->first) % r->stride != 0)
        return nullptr;
    return r;
}

const Special* specialOf(const Table& t, char32_t c)
{
    const Special* end = t.specials + t.specialCount;
    const Special* s = std::lower_bound(t.specials, end, c, [](const Special& sp, char32_t code) { return sp.code < code; });
    return s != end && s->code == c ? s : nullptr;
}

int put(char32_t c, char16_t* out)
{
    if (c < 0x10000) {
        out[0] = char16_t(c);
        return 1;
    }
    // Above the first plane the code less 0x10000 splits into ten high and ten low bits: U+1F600
    // gives 0xD83D then 0xDE00, so `out` needs room for two units.
    out[0] = char16_t(0xD800 + ((c - 0x10000) >> 10));
    out[1] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    return 2;
}

} // namespace

int map(Mapping which, char32_t c, char16_t* out)
{
    const Table& t = tableOf(which);
    if (const Special* s = specialOf(t, c)) {
        std::copy(specialUnits + s->offset, specialUnits + s->offset + s->size, out);
        return s->size;
    }
    if (const Range* r = rangeOf(t, c))
        return put(char32_t(std::int64_t(c) + r->delta), out);
    return put(c, out);
}

bool changes(Mapping which, char32_t c)
{
    const Table& t = tableOf(which);
    return specialOf(t, c) || rangeOf(t, c);
}

char32_t fold(char32_t c)
{
    if (const Range* r = rangeOf(foldTable, c))
        return char32_t(std::int64_t(c) + r->delta);
    return c;
}

} // namespace Core::CaseTable
