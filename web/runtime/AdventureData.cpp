#include "web/runtime/AdventureData.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

namespace AdventureData {

namespace {

using Json = nlohmann::json;

// The deepest a well-formed file nests, counted from the file at 0: tables, table, rows, row,
// tagged value at 5.
constexpr int MaxDepth = 5;

[[noreturn]] void refuse(const std::string& where, const std::string& what)
{
    throw FormatError("adventure.json: " + where + ": " + what);
}

const Json& member(const Json& object, const char* key, const std::string& where)
{
    const auto it = object.find(key);
    if (it == object.end())
        refuse(where, std::string("\"") + key + "\" is missing");
    return *it;
}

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

std::string text(const Json& v, const std::string& where)
{
    if (!v.is_string())
        refuse(where, "a text was expected");
    return v.get<std::string>();
}

std::int64_t taggedInteger(const Json& v, const std::string& where)
{
    const std::string digits = text(v, where);
    std::int64_t n = 0;
    const char* first = digits.data();
    const char* last = first + digits.size();
    // Only the decimal digits with an optional minus sign: no plus, no spaces, no leading zero.
    const bool shaped = !digits.empty() && digits != "-" && digits[digits.front() == '-' ? 1 : 0] != '0';
    const auto [end, ec] = std::from_chars(first, last, n);
    if (!shaped || ec != std::errc() || end != last)
        refuse(where, "\"" + digits + "\" is no 64-bit integer");
    if (n >= -MaxPlainInteger && n <= MaxPlainInteger)
        refuse(where, "the integer " + digits + " must stand as a plain number");
    return n;
}

double taggedReal(const Json& v, const std::string& where)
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

std::string blob(const Json& v, const std::string& where)
{
    const std::string hex = text(v, where);
    if (hex.size() % 2 != 0)
        refuse(where, "the bytes have an odd number of hex digits");
    std::string out;
    out.reserve(hex.size() / 2);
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

Value value(const Json& v, const std::string& where)
{
    switch (v.type()) {
    case Json::value_t::null:
        return Value::null();
    case Json::value_t::string:
        return Value::ofText(fromUtf8(v.get_ref<const std::string&>()));
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: {
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(MaxPlainInteger))
            refuse(where, "an integer beyond 2^53 must stand as {\"int\": \"digits\"}");
        const std::int64_t n = v.get<std::int64_t>();
        if (n < -MaxPlainInteger || n > MaxPlainInteger)
            refuse(where, "an integer beyond 2^53 must stand as {\"int\": \"digits\"}");
        return Value::ofInteger(n);
    }
    case Json::value_t::number_float:
        refuse(where, "a real must stand as {\"real\": number}");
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

Table table(const Json& t, std::size_t index)
{
    std::string where = "table " + std::to_string(index + 1);
    if (!t.is_object())
        refuse(where, "a table must be an object");
    onlyKeys(t, {"name", "columns", "rows"}, where);
    Table out;
    out.name = text(member(t, "name", where), where);
    where = "table " + out.name;
    const Json& columns = member(t, "columns", where);
    if (!columns.is_array() || columns.empty())
        refuse(where, "\"columns\" must be a list of names");
    std::set<std::string> seen;
    for (const Json& c : columns) {
        std::string name = text(c, where + ", columns");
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
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string at = where + ", row " + std::to_string(r + 1);
        const Json& row = rows[r];
        if (!row.is_array() || row.size() != out.columns.size())
            refuse(at, "a row must list one value for each of the " + std::to_string(out.columns.size()) + " columns");
        std::vector<Value> values;
        values.reserve(row.size());
        for (std::size_t c = 0; c < row.size(); ++c)
            values.push_back(value(row[c], at + ", " + out.columns[c]));
        out.rows.push_back(std::move(values));
    }
    return out;
}

} // namespace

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

const Table* Adventure::table(std::string_view name) const
{
    for (const Table& t : tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

Adventure read(std::string_view json)
{
    if (json.size() > MaxBytes)
        refuse("the file", "it is larger than any adventure (" + std::to_string(json.size()) + " bytes)");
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
    if (!version.is_number_integer() || version.get<std::int64_t>() != FormatVersion)
        refuse(top, "written for another version of the page (version " + version.dump() + ")");
    Adventure out;
    out.name = fromUtf8(text(member(doc, "name", top), top));
    out.fingerprint = text(member(doc, "fingerprint", top), top);
    if (out.fingerprint.size() != 64
        || out.fingerprint.find_first_not_of("0123456789abcdef") != std::string::npos)
        refuse(top, "the fingerprint is not 64 lower-case hex digits");
    const Json& tables = member(doc, "tables", top);
    if (!tables.is_array())
        refuse(top, "\"tables\" must be a list");
    for (std::size_t i = 0; i < tables.size(); ++i) {
        Table t = table(tables[i], i);
        if (out.table(t.name))
            refuse("table " + t.name, "it stands twice");
        out.tables.push_back(std::move(t));
    }
    return out;
}

std::u16string fromUtf8(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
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
        static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            throw FormatError("adventure.json: a text is not UTF-8");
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
    return out;
}

} // namespace AdventureData
