// The engine core's text and case table checked without Qt, so that the same program runs
// natively (ctest's core_selftest) and as WebAssembly under node (make web). It prints one
// digest of the case mapping of every code point and of the text of many real numbers: make
// web compares the two builds' digests, and tst_casetable and tst_coretext compare the native
// table and texts with Qt itself.

#include "Core/AdventureStore.h"
#include "Core/CaseTable.h"
#include "Core/Decimal.h"
#include "Core/Random.h"
#include "Core/ErrorSteps.h"
#include "Core/Text.h"
#include "Core/VbError.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>

using Core::CaseSensitivity;
using Core::Text;
using Core::TextView;

namespace {

// Count of failed checks; main exits with 1 whenever this ends above zero, so the ctest and web
// runs fail on any single mismatch.
int failures = 0;
int checks = 0;

// Renders each UTF-16 unit as four hex digits separated by spaces, so a mismatch shows invisible
// or combining units; for example "ab" prints as "0061 0062" and an empty text prints as
// "(empty)". Eight bytes fit the longest piece, " FFFF", plus its terminator.
std::string shown(TextView t)
{
    std::string out;
    char unit[8];
    for (const char16_t c : t) {
        std::snprintf(unit, sizeof unit, out.empty() ? "%04X" : " %04X", unsigned(c));
        out += unit;
    }
    return out.empty() ? "(empty)" : out;
}

// Records one check and prints its description only when it fails, so a passing run prints just
// the summary lines.
void check(bool ok, const char* what)
{
    ++checks;
    if (!ok) {
        ++failures;
        std::printf("FAIL: %s\n", what);
    }
}

// Same counting as check, but a mismatch prints both texts unit by unit through shown.
void same(TextView got, TextView want, const char* what)
{
    ++checks;
    if (got != want) {
        ++failures;
        std::printf("FAIL: %s: got %s, want %s\n", what, shown(got).c_str(), shown(want).c_str());
    }
}

// An error of the kind the engine throws, carrying its text: exceptions must unwind in the
// WebAssembly build too.
struct Failure : std::runtime_error {
    // what() gets the UTF-8 bytes while description keeps the Text, so the test can compare both
    // forms.
    explicit Failure(Text d) : std::runtime_error(d.toUtf8()), description(std::move(d)) {}
    Text description;
};

void throwFailure(int number)
{
    // Builds "Error 6" from the %1 marker, so the text passes through arg as well as through
    // unwinding.
    throw Failure(Text(u"Error %1").arg(number));
}

// FNV-1a over the units of every mapping.
struct Digest {
    // The 64-bit FNV offset basis; every add multiplies by the 64-bit FNV prime.
    std::uint64_t h = 1469598103934665603ull;
    void add(TextView t)
    {
        for (const char16_t c : t) {
            // Each unit is hashed as two bytes, low then high, so the digest does not depend on
            // the platform's byte order.
            h = (h ^ (c & 0xFF)) * 1099511628211ull;
            h = (h ^ (c >> 8)) * 1099511628211ull;
        }
        // A closing byte after each text makes the digest depend on where one text ends, not only
        // on the run of units.
        h = (h ^ 0xFF) * 1099511628211ull;
    }
    // Mixes in a number as four bytes, least significant first, with no closing byte.
    void add(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
    }
};

// Encodes one code point as UTF-16. For U+1F600, c - 0x10000 = 0xF600, so the high unit is 0xD800
// + 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00. Values below 0x10000, surrogates
// included, become a single unit.
Text ofCodePoint(char32_t c)
{
    if (c < 0x10000)
        return Text(1, char16_t(c));
    const char16_t pair[] = {char16_t(0xD800 + ((c - 0x10000) >> 10)), char16_t(0xDC00 + ((c - 0x10000) & 0x3FF))};
    return Text(pair, 2);
}

// A store of one table held in memory, as a page's store will hold the tables it was given.
class MemoryStore : public Core::AdventureStore {
public:
    class Cursor : public Core::RowCursor {
    public:
        explicit Cursor(int limit) : m_limit(limit) {}
        // Yields at most two rows. A negative limit means no limit, so with limit 1 the first call
        // moves m_row to 0 and succeeds, and the second moves it to 1 and fails.
        bool next() override { return ++m_row < (m_limit < 0 ? 2 : std::min(m_limit, 2)); }
        // Column 0 is the 1-based row number as a long long; any other column index gives the
        // row's word.
        Core::Value value(int k) const override
        {
            if (k == 0)
                return static_cast<long long>(m_row + 1);
            return Text(m_row == 0 ? u"north" : u"south");
        }

    private:
        int m_limit;
        int m_row = -1;
    };

    // Only the table name is looked at: the columns and the order are ignored, and any other name
    // throws ProviderError.
    std::unique_ptr<Core::RowCursor> read(const Core::TableRead& read) override
    {
        if (std::string(read.table) != "Words")
            throw VbError(VbError::ProviderError, u"no such table");
        return std::make_unique<Cursor>(read.limit);
    }
    // The store holds no saved games, so every save query answers empty or false and writes are
    // dropped.
    std::vector<Text> savedNames() override { return {}; }
    Text fingerprint() override { return Text(u"00"); }
    std::optional<Core::SavedGame> readSave(const Text&) override { return std::nullopt; }
    bool containsSave(const Text&) override { return false; }
    void writeSave(const Core::SavedGame&) override {}
};

// SplitMix64: any bit pattern, the same on every platform.
std::uint64_t nextBits(std::uint64_t& state)
{
    // Each call advances the state by a fixed odd step and scrambles the result, so the same seed
    // yields the same sequence on every build.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Reinterprets the 64 bits as a double, so the digest also covers NaNs, infinities, subnormals and
// negative zero.
double ofBits(std::uint64_t bits)
{
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

int main()
{
    // The mappings a C library does not give.
    same(Text(u"\u0130").toLower(), u"i\u0307", "dotted capital I lower-cases to i and a combining dot");
    same(Text(u"stra\u00DFe").toUpper(), u"STRASSE", "sharp s upper-cases to SS");
    same(Text(u"\U00010400").toLower(), u"\U00010428", "Deseret letters lower-case");
    same(Text(u"\u0390").toUpper(), u"\u0399\u0308\u0301", "a mapping of three units");
    same(Text(u"\u212A").toLower(), u"k", "the Kelvin sign lower-cases to k");
    same(Text(u"GET LAMP").toLower(), u"get lamp", "plain letters");
    const char16_t loneLow[] = {u'A', 0xDC00, u'B'};
    const char16_t loneLowLower[] = {u'a', 0xFFFD, u'b'};
    // Once the text has changed, a lone low surrogate comes out as U+FFFD.
    same(Text(loneLow, 3).toLower(), TextView(loneLowLower, 3), "a lone surrogate after a change");
    const char16_t trailingHigh[] = {u'A', 0xD801};
    const char16_t trailingHighLower[] = {u'a', 0xD801};
    // An unpaired high surrogate at the very end is copied through unchanged.
    same(Text(trailingHigh, 2).toLower(), TextView(trailingHighLower, 2), "a high surrogate at the end stays");
    check(Text(u"CANCEL").compare(u"Cancel", CaseSensitivity::Insensitive) == 0, "case-insensitive compare");
    check(Text(u"\u00DF").compare(u"ss", CaseSensitivity::Insensitive) != 0, "sharp s is no ss in a compare");
    check(Text(u"\U00010400").compare(u"\U00010428", CaseSensitivity::Insensitive) == 0, "astral folding");

    // The helpers.
    same(Text(u" \u3000 12 : 5 \u00A0").trimmed(), u"12 : 5", "trimmed");
    // The tab before the final space is kept, so unlike trimmed this helper strips only spaces.
    same(Core::trimBlanks(u"  get lamp \t "), u"get lamp \t", "blanks trimmed");
    bool ok = false;
    check(Text(u" -42 ").toLongLong(&ok) == -42 && ok, "a number with blanks");
    check(Text(u"-9223372036854775808").toLongLong(&ok) == INT64_MIN && ok, "the least 64-bit number");
    // One more than INT64_MAX has to fail and give 0, not wrap around.
    check(Text(u"9223372036854775808").toLongLong(&ok) == 0 && !ok, "beyond 64 bits");
    check(Text(u"1e3").toLongLong(&ok) == 0 && !ok, "no exponent");
    same(Text(u"[%1]=%2  ").arg(5).arg(-12), u"[5]=-12  ", "arg");
    // Only the lowest-numbered marker, %0, is replaced; both %1 markers and the %2 stay.
    same(Text(u"a %2 b %1 c %1 %0").arg(u"X"), u"a %2 b %1 c %1 X", "arg takes the lowest marker");
    // The three texts fill %1, %2 and %3 in order; the empty third one removes its marker.
    same(Text(u" FROM %1 ORDER BY %2%3").arg(u"Words", u"rowid", u""), u" FROM Words ORDER BY rowid", "arg of three");
    // The range from -2 to 1 is clipped to positions 0 and 1, giving "no".
    same(Text(u"north 12").mid(-2, 4), u"no", "mid before the start");
    same(Text(u"north 12").mid(9), u"", "mid beyond the end");
    same(Text(u"north").left(-1), u"north", "left of a negative length");
    check(Text(u"go n_ n\r\n").indexOf(u"\r\n") == 7, "indexOf a text");
    // A negative start counts from the end: in the five units of "go n_", -1 means position 4.
    check(Text(u"go n_").indexOf(u'_', -1) == 4, "indexOf from the end");
    const Text words(u"  get   the lamp ");
    // Runs of separators and blanks at either end produce no empty tokens, so three words remain.
    const auto parts = TextView(words).tokenize(u' ');
    check(parts.size() == 3 && parts[2] == TextView(u"lamp"), "tokenize");
    check(Text(u"a\U0001F600").toUcs4().size() == 2, "code points");
    same(Text::fromUtf8(Text(u"caf\u00E9 \U0001F600").toUtf8()), u"caf\u00E9 \U0001F600", "UTF-8 both ways");
    same(Core::join({Text(u"1:5"), Text(u"30:12")}, u"  "), u"1:5  30:12", "join");
    same(Text::number(-2147483648LL), u"-2147483648", "number");
    // Text has to work as a hash key for the engine's maps.
    std::unordered_map<Text, long long> fetched;
    fetched[Text(u"PopulateWords")] += 3;
    check(fetched.at(Text(u"PopulateWords")) == 3, "hashing");

    try {
        throwFailure(6);
        check(false, "an exception is thrown");
    } catch (const Failure& f) {
        same(f.description, u"Error 6", "an exception carries its text");
        check(std::string(f.what()) == "Error 6", "an exception's what()");
    }

    // The engine's error and its store interface, as the page's store will implement it.
    try {
        throw VbError::overflow();
    } catch (const VbError& e) {
        check(e.number == 6 && e.description == u"Overflow" && std::string(e.what()) == "Overflow", "the engine's error");
    }
    MemoryStore store;
    // Reads table Words with columns wrd_id and wrd_text, ordered by rowid, limited to one row.
    const std::unique_ptr<Core::RowCursor> rows = store.read({"Words", {"wrd_id", "wrd_text"}, "rowid", 1});
    check(rows->next() && std::get<long long>(rows->value(0)) == 1 && std::get<Text>(rows->value(1)) == u"north",
          "a store's row");
    check(!rows->next(), "a store's row limit");
    try {
        (void)store.read({"Gone", {}, "rowid", -1});
        check(false, "a missing table fails");
    } catch (const VbError& e) {
        check(e.number == VbError::ProviderError, "a missing table's error");
    }

    // Real numbers as the desktop writes them (tst_coretext compares these with Qt); the C
    // library of the WebAssembly build formats and reads numbers by its own code.
    const struct {
        double value;
        const char16_t* text;
    } decimals[] = {
        {0.0, u"0"},
        {-0.0, u"0"},
        {0.1, u"0.1"},
        {1.0 / 3, u"0.3333333333333333"},
        {-2.5, u"-2.5"},
        {1e4, u"10000"},
        {1e5, u"1e+05"},
        {1200000.0, u"1200000"},
        {1.2e7, u"1.2e+07"},
        {0.001, u"0.001"},
        {1e-4, u"1e-04"},
        {1.234e-5, u"1.234e-05"},
        {1e100, u"1e+100"},
        {9223372036854775808.0, u"9223372036854776000"},
        {1.7976931348623157e308, u"1.7976931348623157e+308"},
        {2.2250738585072014e-308, u"2.2250738585072014e-308"},
        {std::numeric_limits<double>::denorm_min(), u"5e-324"},
        {7.120236347223045e-307, u"7.120236347223045e-307"}, // 2^-1017
        {1.036322143787695e+30, u"1.036322143787695e+30"},
        {std::numeric_limits<double>::infinity(), u"inf"},
        {-std::numeric_limits<double>::infinity(), u"-inf"},
        {std::numeric_limits<double>::quiet_NaN(), u"nan"},
    };
    for (const auto& d : decimals)
        same(Core::decimalText(d.value), d.text, "a real number's text");

    // One digest covers the numbers, the case table and the random fractions, so both builds must
    // agree on all of them.
    Digest digest;
    // A fixed seed, so the native and WebAssembly builds hash the same values.
    std::uint64_t state = 33;
    for (int i = 0; i < 20000; ++i)
        digest.add(Core::decimalText(ofBits(nextBits(state))));
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = nextBits(state);
        // k lies between -1000000 and 1000000 and n between -25 and 25, scaled by a power of ten;
        // for example k = -1234 with n = 2 gives -12.34, the kind of value a program writes.
        const double k = double(std::int64_t(bits % 2000001) - 1000000);
        const int n = int((bits >> 32) % 51) - 25;
        digest.add(Core::decimalText(n >= 0 ? k / std::pow(10.0, n) : k * std::pow(10.0, -n)));
    }
    // Every code point through U+10FFFF, lone surrogates included as single units.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const Text t = c < 0x10000 ? Text(1, char16_t(c)) : ofCodePoint(c);
        digest.add(t.toLower());
        digest.add(t.toUpper());
        digest.add(std::uint32_t(Core::CaseTable::fold(c)));
        if (c < 0x10000)
            digest.add(std::uint32_t(Core::isSpace(char16_t(c))));
    }

    // A failed step asks the host's error box, which answers Retry once, then Ignore.
    struct Box : Core::ErrorBox {
        int asked = 0;
        Core::Answer showError(std::int32_t number, const Text& description, const Text& procedure) override
        {
            ++asked;
            check(number == 6 && description == u"Overflow" && procedure == u"Step", "the error box's text");
            return asked == 1 ? Core::Retry : Core::Ignore;
        }
    } box;
    Core::StepRunner steps(box, Text(u"Step"));
    int tries = 0;
    // The body throws on every run: Retry runs it a second time, then Ignore ends the step as
    // Ignored without aborting, hence two tries and two questions.
    check(steps.attempt([&] {
        ++tries;
        throw VbError::overflow();
    }) == Core::StepRunner::Outcome::Ignored && tries == 2 && box.asked == 2 && !steps.aborted(),
          "a step retried, then ignored");

    // The engine's random fractions are the same on every platform (the native test checks
    // them against Qt's).
    Core::Random random(1);
    for (int i = 0; i < 1000; ++i) {
        const double r = random.nextDouble();
        check(r >= 0 && r < 1, "a fraction in range");
        std::uint64_t bits = 0;
        std::memcpy(&bits, &r, sizeof bits);
        digest.add(std::uint32_t(bits));
        digest.add(std::uint32_t(bits >> 32));
    }

    std::printf("core-selftest: %d of %d checks passed\n", checks - failures, checks);
    // The digest is printed as 16 hex digits next to the source version of the case table, so the
    // two builds' outputs can be compared line for line.
    std::printf("case digest: %016llx (table from Qt %s)\n", static_cast<unsigned long long>(digest.h),
                Core::CaseTable::sourceVersion);
    // A non-zero exit lets ctest and make web treat any failed check as a failure.
    return failures == 0 ? 0 : 1;
}
