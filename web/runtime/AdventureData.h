#pragma once
// The adventure as the page gets it: `adventure.json`, read back into the rows the engine's
// loader reads, with their typed values. Standard C++ and a header-only JSON library only, so
// that the same reader builds with emscripten for the page and natively for its tests.
//
// The format (one JSON object, UTF-8):
//   {"format": "taleweave-web-adventure", "version": 1,
//    "name": "<the adventure's name>", "fingerprint": "<64 hex digits>",
//    "tables": [{"name": "Sys", "columns": ["sys_advname", ...], "rows": [[v, ...], ...]}, ...]}
// Rows stand in stored order. A value is one of
//   null                       Null
//   an integer                 an integer of at most 2^53 - 1 either way
//   {"int": "-9223372036854775808"}  any other 64-bit integer, in decimal digits
//   {"real": 1.5}              a real; {"real": "inf"}, "-inf" or "nan" for the non-finite ones
//   "text"                     a text (a JSON string: every code point kept, CR LF too)
//   {"blob": "00ff"}           bytes, as lower-case hex digits
// Nothing else is taken: the reader refuses any other shape with the place it met it.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace AdventureData {

inline constexpr std::string_view FormatName = "taleweave-web-adventure";
inline constexpr int FormatVersion = 1;
// The largest file the reader takes: far beyond the largest adventure the format holds.
inline constexpr std::size_t MaxBytes = 256u * 1024u * 1024u;
// The largest integer a JSON number carries exactly everywhere (a page's script reads doubles).
inline constexpr std::int64_t MaxPlainInteger = (std::int64_t(1) << 53) - 1;

struct Value {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::u16string text;
    std::string blob;

    static Value null() { return {}; }
    static Value ofInteger(std::int64_t v) { Value x; x.kind = Kind::Integer; x.integer = v; return x; }
    static Value ofReal(double v) { Value x; x.kind = Kind::Real; x.real = v; return x; }
    static Value ofText(std::u16string v) { Value x; x.kind = Kind::Text; x.text = std::move(v); return x; }
    static Value ofBlob(std::string v) { Value x; x.kind = Kind::Blob; x.blob = std::move(v); return x; }
    bool isNull() const { return kind == Kind::Null; }
};

struct Table {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows;
    // The position of a column (names ignore ASCII case, as SQL's do); -1 when it has none.
    int column(std::string_view name) const;
};

struct Adventure {
    std::u16string name;
    std::string fingerprint;
    std::vector<Table> tables;
    // The table of that name (exact), or nullptr.
    const Table* table(std::string_view name) const;
};

// Thrown for a file that is not an adventure of this format; what() names the place.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the whole file. Linear in its size; throws FormatError on anything it does not take.
Adventure read(std::string_view json);
// The same with the general JSON reader alone (read() first tries the release's own compact
// form in one pass, and gives what this gives); for the readers' test.
Adventure readGeneral(std::string_view json);

// UTF-8 to UTF-16 and back, for texts that have been checked to be well formed.
std::u16string fromUtf8(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

} // namespace AdventureData
