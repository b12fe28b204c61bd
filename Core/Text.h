#pragma once
// The engine core's text: UTF-16 code units in a std::u16string, with the few helpers the
// engine calls, each giving what the Qt string call of the same name gives for the engine's
// uses (positions and sizes in code units, out-of-range positions clamped the same way, the
// case mapping of Qt's own tables). It needs no Qt, so the core builds for WebAssembly too;
// Platform/QtText.h converts at the host boundary.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Core {

using Size = std::ptrdiff_t;

enum class CaseSensitivity { Sensitive, Insensitive };

// A whole number type; characters and bool are none. (A trait, not a concept: Qt's moc
// reads this header in the tests and cannot parse concepts.)
template <typename T>
inline constexpr bool isWholeNumber = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>
                                      && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>
                                      && !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t>;

class Text;
class TextView;

// A string type of another library that holds UTF-16 code units: one with utf16() and size(),
// as the desktop's strings are. Such a string converts to a Text or a view implicitly, so that
// a caller of the core hands its strings over without this header naming that library; the
// other way is an explicit conversion (Platform/QtText.h).
template <typename S, typename = void>
inline constexpr bool isForeignUtf16 = false;
template <typename S>
inline constexpr bool isForeignUtf16<S, std::void_t<decltype(std::declval<const S&>().utf16()),
                                                     decltype(std::declval<const S&>().size())>> =
    !std::is_same_v<std::decay_t<S>, Text> && !std::is_same_v<std::decay_t<S>, TextView>
    && sizeof(*std::declval<const S&>().utf16()) == sizeof(char16_t);

// A read-only view of code units, valid while the text it views lives.
class TextView {
public:
    constexpr TextView() noexcept = default;
    constexpr TextView(const char16_t* text) noexcept : m_view(text) {}
    constexpr TextView(const char16_t* text, Size size) noexcept : m_view(text, std::size_t(size)) {}
    constexpr TextView(std::u16string_view view) noexcept : m_view(view) {}
    TextView(const std::u16string& text) noexcept : m_view(text) {}
    inline TextView(const Text& text) noexcept;
    template <typename S, std::enable_if_t<isForeignUtf16<S>, int> = 0>
    TextView(const S& text) noexcept
        : m_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()))
    {
    }

    constexpr Size size() const noexcept { return Size(m_view.size()); }
    constexpr bool isEmpty() const noexcept { return m_view.empty(); }
    constexpr const char16_t* data() const noexcept { return m_view.data(); }
    constexpr char16_t at(Size i) const { return m_view[std::size_t(i)]; }
    constexpr char16_t operator[](Size i) const { return m_view[std::size_t(i)]; }
    constexpr auto begin() const noexcept { return m_view.begin(); }
    constexpr auto end() const noexcept { return m_view.end(); }
    constexpr std::u16string_view view() const noexcept { return m_view; }

    // The first `n` units; all of them when n is negative or beyond the end.
    TextView left(Size n) const;
    // `n` units from `position` (to the end when n is negative), clamped to the text.
    TextView mid(Size position, Size n = -1) const;
    // Drops the last `n` units (all when n is the size or more) / keeps the first `n`.
    void chop(Size n);
    void truncate(Size n);

    // Where `c` or `needle` first stands at or after `from` (counted from the end when
    // negative); -1 when nowhere. From further back than the text is long, one unit is found
    // nowhere, and a longer needle is looked for from the start unless it would end before
    // the text does, as Qt has it.
    Size indexOf(char16_t c, Size from = 0) const;
    Size indexOf(TextView needle, Size from = 0) const;
    bool contains(char16_t c) const { return indexOf(c) >= 0; }
    bool contains(TextView needle) const { return indexOf(needle) >= 0; }
    bool startsWith(char16_t c) const { return !isEmpty() && m_view.front() == c; }
    bool endsWith(char16_t c) const { return !isEmpty() && m_view.back() == c; }
    bool startsWith(TextView prefix) const { return m_view.substr(0, prefix.m_view.size()) == prefix.m_view; }
    bool endsWith(TextView suffix) const
    {
        return m_view.size() >= suffix.m_view.size() && m_view.substr(m_view.size() - suffix.m_view.size()) == suffix.m_view;
    }

    // Without the white space at both ends (Unicode spaces and line separators, tab to CR).
    TextView trimmed() const;
    // The decimal number the text holds, up to its first NUL if any: ASCII white space around
    // it, an optional + or -, ASCII digits only. 0 and *ok false for anything else, or beyond
    // 64 bits.
    long long toLongLong(bool* ok = nullptr) const;

    Text toString() const;
    Text toLower() const;
    Text toUpper() const;
    // The code points; a surrogate without its partner counts as U+FFFD.
    std::u32string toUcs4() const;

    // Negative, 0 or positive as this text sorts before, with or after `other`: by code unit,
    // or case-insensitively by the simple case folding of each unit (a low surrogate after
    // its high one folds as the pair's code point).
    int compare(TextView other, CaseSensitivity cs = CaseSensitivity::Sensitive) const;

    // The parts between the separators, empty parts left out.
    std::vector<TextView> tokenize(char16_t separator) const;

    // Compared as bytes: the standard comparison of char16_t goes unit by unit, and the
    // interpreter compares every entry's text with the program it read each turn.
    friend constexpr bool operator==(TextView a, TextView b) noexcept
    {
        if (std::is_constant_evaluated())
            return a.m_view == b.m_view;
        // An empty view may have no data at all, which memcmp must not be given.
        return a.m_view.size() == b.m_view.size()
               && (a.m_view.empty() || a.m_view.data() == b.m_view.data()
                   || sameUnits(a.m_view.data(), b.m_view.data(), a.m_view.size()));
    }
    // By code unit. (No <=>: emscripten's libc++ 13 has none for strings.)
    friend constexpr bool operator<(TextView a, TextView b) noexcept { return a.m_view < b.m_view; }

private:
    static bool sameUnits(const char16_t* a, const char16_t* b, std::size_t n) noexcept
    {
#ifdef __EMSCRIPTEN__
        // The web's C library compares a byte at a time; eight at a time is several times faster.
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            std::uint64_t x, y;
            std::memcpy(&x, a + i, sizeof x);
            std::memcpy(&y, b + i, sizeof y);
            if (x != y)
                return false;
        }
        for (; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
#else
        return std::memcmp(a, b, n * sizeof(char16_t)) == 0;
#endif
    }

    std::u16string_view m_view;
};

// An owning text.
class Text {
public:
    Text() = default;
    Text(const char16_t* text) : m_text(text) {}
    Text(const char16_t* text, Size size) : m_text(text, std::size_t(size)) {}
    Text(Size size, char16_t fill) : m_text(std::size_t(size), fill) {}
    explicit Text(TextView view) : m_text(view.view()) {}
    explicit Text(std::u16string text) : m_text(std::move(text)) {}
    template <typename S, std::enable_if_t<isForeignUtf16<S>, int> = 0>
    Text(const S& text) : m_text(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()))
    {
    }

    // The decimal digits of the number, with a leading - when negative.
    static Text number(long long n);
    static Text number(unsigned long long n);
    template <typename N, std::enable_if_t<isWholeNumber<N>, int> = 0>
    static Text number(N n)
    {
        if constexpr (std::is_signed_v<N>)
            return number(static_cast<long long>(n));
        else
            return number(static_cast<unsigned long long>(n));
    }
    // Each byte as the code point of the same number.
    static Text fromLatin1(std::string_view latin1);
    // A byte that begins no valid sequence becomes U+FFFD.
    static Text fromUtf8(std::string_view utf8);
    // A surrogate without its partner becomes "?".
    std::string toUtf8() const;

    Size size() const noexcept { return Size(m_text.size()); }
    bool isEmpty() const noexcept { return m_text.empty(); }
    const char16_t* data() const noexcept { return m_text.data(); }
    char16_t* data() noexcept { return m_text.data(); }
    const char16_t* constData() const noexcept { return m_text.data(); }
    char16_t at(Size i) const { return m_text[std::size_t(i)]; }
    char16_t operator[](Size i) const { return m_text[std::size_t(i)]; }
    char16_t& operator[](Size i) { return m_text[std::size_t(i)]; }
    auto begin() const noexcept { return m_text.begin(); }
    auto end() const noexcept { return m_text.end(); }
    const std::u16string& str() const noexcept { return m_text; }
    std::u16string_view view() const noexcept { return m_text; }

    Text left(Size n) const { return TextView(*this).left(n).toString(); }
    Text mid(Size position, Size n = -1) const { return TextView(*this).mid(position, n).toString(); }
    Size indexOf(char16_t c, Size from = 0) const { return TextView(*this).indexOf(c, from); }
    Size indexOf(TextView needle, Size from = 0) const { return TextView(*this).indexOf(needle, from); }
    bool contains(char16_t c) const { return indexOf(c) >= 0; }
    bool contains(TextView needle) const { return indexOf(needle) >= 0; }
    bool startsWith(char16_t c) const { return TextView(*this).startsWith(c); }
    bool endsWith(char16_t c) const { return TextView(*this).endsWith(c); }
    bool startsWith(TextView prefix) const { return TextView(*this).startsWith(prefix); }
    bool endsWith(TextView suffix) const { return TextView(*this).endsWith(suffix); }
    Text trimmed() const { return TextView(*this).trimmed().toString(); }
    long long toLongLong(bool* ok = nullptr) const { return TextView(*this).toLongLong(ok); }
    Text toLower() const { return TextView(*this).toLower(); }
    Text toUpper() const { return TextView(*this).toUpper(); }
    std::u32string toUcs4() const { return TextView(*this).toUcs4(); }
    int compare(TextView other, CaseSensitivity cs = CaseSensitivity::Sensitive) const
    {
        return TextView(*this).compare(other, cs);
    }

    // Removes the last `n` units (all when n is the size or more; nothing when negative).
    void chop(Size n);
    // Keeps the first `n` units (nothing when negative; all when beyond the end).
    void truncate(Size n);
    // Removes `n` units from `position` (counted from the end when negative), clamped to the
    // text; nothing when the position lies outside it.
    Text& remove(Size position, Size n);
    void reserve(Size n) { m_text.reserve(std::size_t(n > 0 ? n : 0)); }
    void resize(Size n) { m_text.resize(std::size_t(n > 0 ? n : 0)); }
    void clear() noexcept { m_text.clear(); }
    Text& append(TextView text)
    {
        m_text.append(text.view());
        return *this;
    }
    Text& append(char16_t c)
    {
        m_text.push_back(c);
        return *this;
    }
    Text& operator+=(TextView text) { return append(text); }
    Text& operator+=(char16_t c) { return append(c); }

    // The text with its lowest-numbered place marker (%0 to %99, written %n or %nn) replaced
    // by `a` everywhere it stands; unchanged when it has none. %Ln is read as %n: a number put
    // there gets no digit grouping (the engine asks for none).
    Text arg(TextView a) const;
    Text arg(const Text& a) const { return arg(TextView(a)); }
    Text arg(const char16_t* a) const { return arg(TextView(a)); }
    template <typename N, std::enable_if_t<isWholeNumber<N>, int> = 0>
    Text arg(N n) const
    {
        return arg(TextView(number(n)));
    }
    // The markers in rising order of their numbers take the texts in turn, all in one pass:
    // a marker inside a text that was put in stays as it is.
    Text arg(TextView a1, TextView a2) const { return multiArg({a1, a2}); }
    Text arg(TextView a1, TextView a2, TextView a3) const { return multiArg({a1, a2, a3}); }

    friend bool operator==(const Text& a, const Text& b) noexcept { return TextView(a) == TextView(b); }
    friend bool operator==(const Text& a, TextView b) noexcept { return TextView(a) == b; }
    friend bool operator==(const Text& a, const char16_t* b) noexcept { return TextView(a) == TextView(b); }
    template <typename S, std::enable_if_t<isForeignUtf16<S>, int> = 0>
    friend bool operator==(const Text& a, const S& b) noexcept
    {
        return TextView(a) == TextView(b);
    }
    friend bool operator<(const Text& a, const Text& b) noexcept { return a.m_text < b.m_text; }

    friend Text operator+(Text a, TextView b) { return std::move(a.append(b)); }
    friend Text operator+(Text a, const Text& b) { return std::move(a.append(TextView(b))); }
    friend Text operator+(Text a, const char16_t* b) { return std::move(a.append(TextView(b))); }
    friend Text operator+(Text a, char16_t b) { return std::move(a.append(b)); }
    friend Text operator+(const char16_t* a, const Text& b) { return Text(a).append(TextView(b)); }
    friend Text operator+(char16_t a, const Text& b) { return Text(1, a).append(TextView(b)); }
    template <typename S, std::enable_if_t<isForeignUtf16<S>, int> = 0>
    friend Text operator+(Text a, const S& b)
    {
        return std::move(a.append(TextView(b)));
    }

private:
    Text multiArg(std::initializer_list<TextView> args) const;

    std::u16string m_text;
};

inline TextView::TextView(const Text& text) noexcept : m_view(text.view()) {}

// The texts with `separator` between them.
Text join(const std::vector<Text>& parts, TextView separator);

// The text without its blanks (spaces only) at both ends; tabs and line breaks are kept, as
// the classic Trim does. The view form copies nothing.
TextView trimmedBlanks(TextView text);
inline Text trimBlanks(TextView text)
{
    return trimmedBlanks(text).toString();
}

// Whether a code unit is white space as trimmed() takes it.
bool isSpace(char16_t c);

} // namespace Core

template <>
struct std::hash<Core::TextView> {
    std::size_t operator()(Core::TextView t) const noexcept { return std::hash<std::u16string_view>()(t.view()); }
};
template <>
struct std::hash<Core::Text> {
    std::size_t operator()(const Core::Text& t) const noexcept { return std::hash<std::u16string_view>()(t.view()); }
};
