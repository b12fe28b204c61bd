/*
 * Reads an adventure's JSON text into an Adventure of named tables whose rows hold typed values,
 * and converts text between UTF-8 and UTF-16. read first tries CanonicalReader, a one-pass scanner
 * over the exact compact layout the release writes, and falls back to readGeneral when that
 * scanner gives up. readGeneral checks the UTF-8, parses with nlohmann::json under a nesting bound
 * and checks each member, throwing a FormatError that names the table, row and column at fault. A
 * value is null, a text, a plain integer within MaxPlainInteger, or a one-member object tagged
 * int, real or blob. Column names must differ ignoring ASCII case, while table names must differ
 * exactly.
 */
#include "web/runtime/AdventureData.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

namespace AdventureData {

namespace {

using Json = nlohmann::json;

// The deepest a well-formed file nests, counted from the file at 0: tables, table, rows, row,
// tagged value at 5.
constexpr int MaxDepth = 5;

// Every refusal ends here, so each message reads "adventure.json: where: what".
[[noreturn]] void refuse(const std::string& where, const std::string& what)
{
    throw FormatError("adventure.json: " + where + ": " + what);
}

// Where a value stands, named only when a refusal needs the words: a read builds no text
// for the values it takes.
struct Place {
    // Held by reference, so a Place must not outlive the strings it names; table builds one per
    // value() call, while its where string and column names are still alive.
    const std::string& table;
    std::size_t row;
    const std::string& column;
};

// The row index is zero-based and is shown one-based: index 0 reads as "row 1".
std::string describe(const Place& p)
{
    return p.table + ", row " + std::to_string(p.row + 1) + ", " + p.column;
}

[[noreturn]] void refuse(const Place& where, const std::string& what)
{
    refuse(describe(where), what);
}

// The result refers into object and stays valid only as long as object does; a missing key is
// refused rather than defaulted.
const Json& member(const Json& object, const char* key, const std::string& where)
{
    const auto it = object.find(key);
    if (it == object.end())
        refuse(where, std::string("\"") + key + "\" is missing");
    return *it;
}

// Only rejects members outside keys; a member in keys that is absent is left for member() to
// refuse.
void onlyKeys(const Json& object, std::initializer_list<std::string_view> keys, const std::string& where)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (std::string_view k : keys)
            known = known || it.key() == k;
        if (!known)
            refuse(where, "unknown member \"" + it.key() + "\"");
    }
}

// Where is either a plain string or a Place, which picks the matching refuse overload.
template <typename Where>
std::string text(const Json& v, const Where& where)
{
    if (!v.is_string())
        refuse(where, "a text was expected");
    return v.get<std::string>();
}

// The int tag carries its digits as a JSON string, because such integers lie beyond
// MaxPlainInteger and cannot be plain numbers.
std::int64_t taggedInteger(const Json& v, const Place& where)
{
    const std::string digits = text(v, where);
    std::int64_t n = 0;
    const char* first = digits.data();
    const char* last = first + digits.size();
    // Only the decimal digits with an optional minus sign: no plus, no spaces, no leading zero.
    const bool shaped = !digits.empty() && digits != "-" && digits[digits.front() == '-' ? 1 : 0] != '0';
    // from_chars refuses a plus sign or leading space, and overflow gives a nonzero ec; the end
    // check catches trailing bytes such as "12x".
    const auto [end, ec] = std::from_chars(first, last, n);
    if (!shaped || ec != std::errc() || end != last)
        refuse(where, "\"" + digits + "\" is no 64-bit integer");
    // Each integer gets one spelling: a value that could be plain, such as "12", is refused in
    // tagged form.
    if (n >= -MaxPlainInteger && n <= MaxPlainInteger)
        refuse(where, "the integer " + digits + " must stand as a plain number");
    return n;
}

// Accepts a JSON float, a JSON integer no larger in magnitude than MaxPlainInteger, or one of the
// strings inf, -inf and nan; anything else is refused.
double taggedReal(const Json& v, const Place& where)
{
    if (v.is_number_float())
        return v.get<double>();
    if (v.is_number_integer()) {
        // Written with a fraction or exponent by our writer; taken as it is from others, when exact.
        const double d = v.is_number_unsigned() ? double(v.get<std::uint64_t>()) : double(v.get<std::int64_t>());
        if (std::abs(d) > double(MaxPlainInteger))
            refuse(where, "the real is not exact");
        return d;
    }
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s == "inf")
            return std::numeric_limits<double>::infinity();
        if (s == "-inf")
            return -std::numeric_limits<double>::infinity();
        if (s == "nan")
            return std::numeric_limits<double>::quiet_NaN();
    }
    refuse(where, "a real was expected");
}

// Two lower-case hex digits per byte, high nibble first: "0aff" gives the bytes 0x0A and 0xFF, and
// "0AFF" is refused.
std::string blob(const Json& v, const Place& where)
{
    const std::string hex = text(v, where);
    if (hex.size() % 2 != 0)
        refuse(where, "the bytes have an odd number of hex digits");
    std::string out;
    out.reserve(hex.size() / 2);
    // Since refuse never returns, the lambda needs no return after it.
    const auto digit = [&](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        refuse(where, "the bytes hold something else than lower-case hex digits");
    };
    for (std::size_t i = 0; i < hex.size(); i += 2)
        out.push_back(char(digit(hex[i]) * 16 + digit(hex[i + 1])));
    return out;
}

// Maps each JSON kind to a Value; booleans and arrays reach the default branch and are refused.
Value value(const Json& v, const Place& where)
{
    switch (v.type()) {
    case Json::value_t::null:
        return Value::null();
    case Json::value_t::string:
        return Value::ofText(fromUtf8(v.get_ref<const std::string&>()));
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: {
        // An unsigned number is checked as uint64 first, so a large one is refused before it is
        // read as int64.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(MaxPlainInteger))
            refuse(where, "an integer beyond 2^53 must stand as {\"int\": \"digits\"}");
        const std::int64_t n = v.get<std::int64_t>();
        if (n < -MaxPlainInteger || n > MaxPlainInteger)
            refuse(where, "an integer beyond 2^53 must stand as {\"int\": \"digits\"}");
        return Value::ofInteger(n);
    }
    case Json::value_t::number_float:
        // A bare float in a row is refused; reals appear only in the tagged form.
        refuse(where, "a real must stand as {\"real\": number}");
    // A tagged value is an object with exactly one member, and its key selects how the member is
    // read.
    case Json::value_t::object: {
        if (v.size() != 1)
            refuse(where, "a tagged value has one member");
        const auto it = v.begin();
        if (it.key() == "int")
            return Value::ofInteger(taggedInteger(*it, where));
        if (it.key() == "real")
            return Value::ofReal(taggedReal(*it, where));
        if (it.key() == "blob")
            return Value::ofBlob(blob(*it, where));
        refuse(where, "unknown tag \"" + it.key() + "\"");
    }
    default:
        refuse(where, "not a value");
    }
}

// index is zero-based; the table is named by its position until its name has been read, and by its
// name after that.
Table table(const Json& t, std::size_t index)
{
    std::string where = "table " + std::to_string(index + 1);
    if (!t.is_object())
        refuse(where, "a table must be an object");
    onlyKeys(t, {"name", "columns", "rows"}, where);
    Table out;
    out.name = text(member(t, "name", where), where);
    where = "table " + out.name;
    // Needs at least one column; an empty list is refused.
    const Json& columns = member(t, "columns", where);
    if (!columns.is_array() || columns.empty())
        refuse(where, "\"columns\" must be a list of names");
    std::set<std::string> seen;
    for (const Json& c : columns) {
        std::string name = text(c, where + ", columns");
        // Folds ASCII case only, matching Table::column's lookup, so "Score" and "score" collide
        // and are refused.
        std::string folded = name;
        for (char& ch : folded)
            if (ch >= 'A' && ch <= 'Z')
                ch = char(ch - 'A' + 'a');
        if (name.empty() || !seen.insert(folded).second)
            refuse(where, "the column name \"" + name + "\" is empty or stands twice");
        out.columns.push_back(std::move(name));
    }
    const Json& rows = member(t, "rows", where);
    if (!rows.is_array())
        refuse(where, "\"rows\" must be a list");
    out.rows.reserve(rows.size());
    // Each row must be an array exactly as long as the columns list, and its cells are read in
    // column order.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Json& row = rows[r];
        if (!row.is_array() || row.size() != out.columns.size())
            refuse(where + ", row " + std::to_string(r + 1),
                   "a row must list one value for each of the " + std::to_string(out.columns.size()) + " columns");
        std::vector<Value> values;
        values.reserve(row.size());
        for (std::size_t c = 0; c < row.size(); ++c)
            values.push_back(value(row[c], Place{where, r, out.columns[c]}));
        out.rows.push_back(std::move(values));
    }
    return out;
}

// The UTF-8 bytes of one code point.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// ---- The release's own form, read in one pass ----
// What the release writes (compact, its members in its order, plain values only) is read
// without building a JSON document: in the page that is most of the load. Anything else, or
// anything this pass does not take, is read by the general reader below, which says what is
// wrong; for what this pass takes, both give the same adventure.
class CanonicalReader {
public:
    // m_s is a view, so the caller's text must outlive the reader; m_at is never reset, so read is
    // used once per reader.
    explicit CanonicalReader(std::string_view json) : m_s(json) {}

    // Any mismatch returns nullopt without a message, and read() then hands the text to
    // readGeneral. Members must come in exactly this order with no spaces between them, and
    // whitespace is allowed only after the closing brace.
    std::optional<Adventure> read()
    {
        Adventure out;
        std::string format, name;
        if (!literal("{\"format\":") || !string(format) || format != FormatName || !literal(",\"version\":1,\"name\":")
            || !string(name) || !literal(",\"fingerprint\":") || !string(out.fingerprint) || !literal(",\"tables\":["))
            return std::nullopt;
        // The same fingerprint rule as readGeneral: 64 lower-case hex digits.
        if (out.fingerprint.size() != 64 || out.fingerprint.find_first_not_of("0123456789abcdef") != std::string::npos)
            return std::nullopt;
        if (!utf16(name, out.name))
            return std::nullopt;
        if (!literal("]")) {
            do {
                Table t;
                // A repeated table name gives up here, so the general reader can refuse it with a
                // message.
                if (!table(t) || out.table(t.name))
                    return std::nullopt;
                out.tables.push_back(std::move(t));
            } while (literal(","));
            if (!literal("]"))
                return std::nullopt;
        }
        if (!literal("}"))
            return std::nullopt;
        while (m_at < m_s.size() && (m_s[m_at] == ' ' || m_s[m_at] == '\t' || m_s[m_at] == '\r' || m_s[m_at] == '\n'))
            ++m_at;
        if (m_at != m_s.size())
            return std::nullopt;
        return out;
    }

private:
    // m_at only advances over matched text, so it never passes the end and substr never throws.
    bool literal(std::string_view text)
    {
        if (m_s.substr(m_at, text.size()) != text)
            return false;
        m_at += text.size();
        return true;
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Consumes the digits it reads even when it fails; the whole read is then abandoned anyway.
    bool hex4(unsigned& out)
    {
        if (m_at + 4 > m_s.size())
            return false;
        out = 0;
        for (int k = 0; k < 4; ++k) {
            const int d = hexDigit(m_s[m_at++]);
            if (d < 0)
                return false;
            out = out * 16 + unsigned(d);
        }
        return true;
    }

    // A JSON string as its UTF-8 bytes (not yet checked to be UTF-8).
    bool string(std::string& out)
    {
        if (!literal("\""))
            return false;
        out.clear();
        for (;;) {
            const std::size_t start = m_at;
            while (m_at < m_s.size() && m_s[m_at] != '"' && m_s[m_at] != '\\' && static_cast<unsigned char>(m_s[m_at]) >= 0x20)
                ++m_at;
            out.append(m_s.data() + start, m_at - start);
            if (m_at >= m_s.size() || static_cast<unsigned char>(m_s[m_at]) < 0x20)
                return false;
            if (m_s[m_at++] == '"')
                return true;
            if (m_at >= m_s.size())
                return false;
            const char e = m_s[m_at++];
            switch (e) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                unsigned u = 0;
                if (!hex4(u))
                    return false;
                char32_t cp = u;
                // A low surrogate with no high one before it is refused.
                if (u >= 0xDC00 && u <= 0xDFFF)
                    return false;
                if (u >= 0xD800 && u <= 0xDBFF) {
                    unsigned low = 0;
                    if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    cp = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, cp);
                break;
            }
            default: return false;
            }
        }
    }

    // Turns fromUtf8's throw into false, so a bad text makes the scanner give up instead of
    // failing the load.
    static bool utf16(const std::string& utf8, std::u16string& out)
    {
        try {
            out = fromUtf8(utf8);
            return true;
        } catch (const FormatError&) {
            return false;
        }
    }

    // out must arrive as a default (null) Value, since "null" leaves it untouched; row() provides
    // such values.
    bool value(Value& out)
    {
        if (m_at >= m_s.size())
            return false;
        const char c = m_s[m_at];
        if (c == 'n')
            return literal("null"); // out stays Null
        if (c == '"') {
            std::string bytes;
            if (!string(bytes))
                return false;
            out.kind = Value::Kind::Text;
            return utf16(bytes, out.text);
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            const std::size_t start = m_at;
            if (c == '-')
                ++m_at;
            const std::size_t digits = m_at;
            while (m_at < m_s.size() && m_s[m_at] >= '0' && m_s[m_at] <= '9')
                ++m_at;
            const std::size_t count = m_at - digits;
            // Plain whole numbers only, of at most 16 digits and no leading zero (nor "-0").
            if (count == 0 || count > 16 || (m_s[digits] == '0' && (count > 1 || c == '-')))
                return false;
            // A fraction or exponent means a real, and reals only appear tagged, so the general
            // reader takes them.
            if (m_at < m_s.size() && (m_s[m_at] == '.' || m_s[m_at] == 'e' || m_s[m_at] == 'E'))
                return false;
            std::int64_t n = 0;
            const auto [end, ec] = std::from_chars(m_s.data() + start, m_s.data() + m_at, n);
            // The range check keeps plain integers within MaxPlainInteger, the same bound the
            // general reader enforces.
            if (ec != std::errc() || end != m_s.data() + m_at || n < -MaxPlainInteger || n > MaxPlainInteger)
                return false;
            out.kind = Value::Kind::Integer;
            out.integer = n;
            return true;
        }
        return false; // tagged values and anything else: the general reader's
    }

    // The column list needs at least one name, since the do-while reads a string before checking
    // for a comma.
    bool table(Table& t)
    {
        if (!literal("{\"name\":") || !string(t.name) || !literal(",\"columns\":["))
            return false;
        std::set<std::string> seen;
        do {
            std::string column;
            if (!string(column) || column.empty())
                return false;
            std::string folded = column;
            for (char& ch : folded)
                if (ch >= 'A' && ch <= 'Z')
                    ch = char(ch - 'A' + 'a');
            if (!seen.insert(folded).second)
                return false;
            t.columns.push_back(std::move(column));
        } while (literal(","));
        if (!literal("],\"rows\":["))
            return false;
        // "]}" straight after the rows' opening bracket means a table with no rows.
        if (literal("]}"))
            return true;
        do {
            if (!literal("["))
                return false;
            // Each row starts with one default value per column, and the loop fills them in order,
            // so a row with fewer or more cells fails.
            std::vector<Value> row(t.columns.size());
            for (std::size_t k = 0; k < row.size(); ++k)
                if ((k > 0 && !literal(",")) || !value(row[k]))
                    return false;
            if (!literal("]"))
                return false;
            t.rows.push_back(std::move(row));
        } while (literal(","));
        return literal("]}");
    }

    std::string_view m_s;
    std::size_t m_at = 0;
};

} // namespace

// Matches names ignoring ASCII case, in a linear scan: "SCORE" finds a column named "Score".
// Returns -1 when no column matches.
int Table::column(std::string_view name) const
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string& c = columns[i];
        bool same = c.size() == name.size();
        for (std::size_t k = 0; same && k < c.size(); ++k)
            same = lower(c[k]) == lower(name[k]);
        if (same)
            return int(i);
    }
    return -1;
}

// Unlike columns, table names match exactly, case included; returns the first match or nullptr.
const Table* Adventure::table(std::string_view name) const
{
    for (const Table& t : tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

Adventure read(std::string_view json)
{
    // The size limit is checked before either reader runs, so the scanner never sees an oversized
    // file.
    if (json.size() > MaxBytes)
        refuse("the file", "it is larger than any adventure (" + std::to_string(json.size()) + " bytes)");
    // When the scanner gives up, the general reader parses the text again from the start.
    if (std::optional<Adventure> canonical = CanonicalReader(json).read())
        return std::move(*canonical);
    return readGeneral(json);
}

namespace {

// Where well-formed UTF-8 stops: the offset of the first byte that is no part of a character
// (the page finds the same one, web/page/page.js).
std::size_t firstNonUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        // A sequence cut short by the end of the text counts as bad at its first byte.
        if (n == 0 || i + n > s.size())
            return i;
        // The second byte's range keeps out overlong forms, surrogates and code points past U+10FFFF.
        const unsigned lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        if (n > 1 && (static_cast<unsigned char>(s[i + 1]) < lo || static_cast<unsigned char>(s[i + 1]) > hi))
            return i;
        // The remaining bytes only need the 10xxxxxx continuation pattern.
        for (std::size_t k = 2; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return i;
        i += n;
    }
    return s.size();
}

} // namespace

// Checks run in order: size, UTF-8, JSON syntax and depth, then the members. The first failure
// throws a FormatError that says where.
Adventure readGeneral(std::string_view json)
{
    if (json.size() > MaxBytes)
        refuse("the file", "it is larger than any adventure (" + std::to_string(json.size()) + " bytes)");
    // Said as such, rather than as the JSON reader's complaint about a string, and as the page says it.
    if (const std::size_t bad = firstNonUtf8(json); bad < json.size())
        refuse("the file", "it is not UTF-8 text (byte " + std::to_string(bad + 1) + " is not part of a character)");
    Json doc;
    try {
        // The nesting is bounded before anything deeper is built.
        const Json::parser_callback_t bounded = [](int depth, Json::parse_event_t event, Json&) {
            if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) && depth > MaxDepth)
                throw FormatError("adventure.json: the file: nested deeper than an adventure's data");
            return true;
        };
        doc = Json::parse(json.begin(), json.end(), bounded);
    } catch (const Json::exception& e) {
        refuse("the file", std::string("not JSON (") + e.what() + ")");
    }
    const std::string top = "the file";
    if (!doc.is_object())
        refuse(top, "an object was expected");
    onlyKeys(doc, {"format", "version", "name", "fingerprint", "tables"}, top);
    if (text(member(doc, "format", top), top) != FormatName)
        refuse(top, "not a Taleweave adventure for the web");
    const Json& version = member(doc, "version", top);
    // The version must be a JSON integer equal to FormatVersion; dump() shows whatever was written
    // instead, a string included.
    if (!version.is_number_integer() || version.get<std::int64_t>() != FormatVersion)
        refuse(top, "written for another version of the page (version " + version.dump() + ")");
    Adventure out;
    // The adventure name is kept as UTF-16, while the fingerprint stays as bytes.
    out.name = fromUtf8(text(member(doc, "name", top), top));
    out.fingerprint = text(member(doc, "fingerprint", top), top);
    if (out.fingerprint.size() != 64
        || out.fingerprint.find_first_not_of("0123456789abcdef") != std::string::npos)
        refuse(top, "the fingerprint is not 64 lower-case hex digits");
    const Json& tables = member(doc, "tables", top);
    if (!tables.is_array())
        refuse(top, "\"tables\" must be a list");
    // Tables keep their file order; a name that repeats an earlier one exactly is refused.
    for (std::size_t i = 0; i < tables.size(); ++i) {
        Table t = table(tables[i], i);
        if (out.table(t.name))
            refuse("table " + t.name, "it stands twice");
        out.tables.push_back(std::move(t));
    }
    return out;
}

// Throws FormatError on malformed input rather than replacing bad bytes.
std::u16string fromUtf8(std::string_view s)
{
    // Mostly ASCII: each byte one code unit, written in place until the first other byte.
    std::u16string out(s.size(), u'\0');
    std::size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) {
        out[i] = char16_t(s[i]);
        ++i;
    }
    if (i == s.size())
        return out;
    // From the first non-ASCII byte on, output can be shorter than the input, so the string is cut
    // back and the rest is appended.
    out.resize(i);
    for (; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        std::size_t n = 0;
        if (b < 0x80) {
            cp = b;
            n = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            n = 4;
        } else {
            throw FormatError("adventure.json: a text is not UTF-8");
        }
        if (i + n > s.size())
            throw FormatError("adventure.json: a text is not UTF-8");
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                throw FormatError("adventure.json: a text is not UTF-8");
            cp = (cp << 6) | (c & 0x3F);
        }
        // Indexed by sequence length; a value below it is an overlong form: 0xC0 0x80 decodes to
        // 0, which is below 0x80, and is refused.
        static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            throw FormatError("adventure.json: a text is not UTF-8");
        // Code points above U+FFFF become a surrogate pair: U+1F600 becomes 0xD83D 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += n;
    }
    return out;
}

// Joins valid surrogate pairs back into one code point; the reserve is only a lower bound, since
// one code unit can need up to three bytes.
std::string toUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD; // a lone surrogate has no UTF-8 form
        }
        appendUtf8(out, cp);
    }
    return out;
}

} // namespace AdventureData
