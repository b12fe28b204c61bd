/*
 * Checks a byte text before the YAML parser is given it. firstNonUtf8 finds the first byte that
 * breaks UTF-8, and markAt turns a byte offset into the line and column a Refusal carries.
 * checkShape makes one pass over the text and follows the parser's reading closely enough to track
 * brackets: it skips quoted texts, block texts, comments, tags and plain values, and counts every
 * token inside brackets. It refuses a text whose first line ends in CR alone, brackets nested
 * deeper than MaxNesting, or more than MaxBracketedValues tokens under one outermost bracket; an
 * empty result lets the parser have the text.
 */
#include "TextFormat/TextShape.h"

#include <cstring>

namespace AdventureText {

// A lead byte fixes how many continuation bytes follow and the least code point they may encode,
// so overlong forms, values past 0x10FFFF and surrogates are refused. Example: C3 A9 gives 0xE9,
// which is at least 0x80 and passes; E0 80 80 gives 0, below 0x800, and returns the offset of E0.
qsizetype firstNonUtf8(const QByteArray& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const uchar c = uchar(text[i]);
        int more = 0;
        char32_t cp = 0;
        char32_t least = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1, cp = c & 0x1F, least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, cp = c & 0x0F, least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, cp = c & 0x07, least = 0x10000;
        } else {
            return i;
        }
        for (int k = 1; k <= more; ++k) {
            // A short or broken sequence is reported at its lead byte, not at the byte that broke
            // it.
            if (i + k >= n || (uchar(text[i + k]) & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (uchar(text[i + k]) & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += more + 1;
    }
    return -1;
}

// The line counts the LFs before pos. The column counts UTF-16 units through QString, so "é"
// counts one, not its two bytes.
YAML::Mark markAt(const QByteArray& text, qsizetype pos)
{
    YAML::Mark m;
    m.pos = int(pos);
    m.line = int(text.left(pos).count('\n'));
    const qsizetype lineStart = text.lastIndexOf('\n', pos - 1) + 1;
    m.column = int(QString::fromUtf8(text.mid(lineStart, pos - lineStart)).size());
    return m;
}

namespace {

// ---- The text's shape, before the parser reads it ---------------------------------------
//
// The parser keeps every token of a list or mapping in brackets until it knows whether the
// whole is a key, and nests as deep as the brackets go, so that a short text of brackets
// costs memory and time far beyond its size. The export writes brackets only as [] and {};
// the text is first scanned, as the parser reads it (quoted texts, blocks, comments and
// plain values skipped), for brackets nested deeper or holding more than a text written by
// hand needs.

constexpr int MaxNesting = 32;
// Counts tokens from an outermost bracket until the next one opens at depth 0, so the limit holds
// for each top-level list or mapping on its own.
constexpr qint64 MaxBracketedValues = 50000;

// A missing next character is passed as '\n', so the text's last character counts as followed by a
// blank.
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline bool isFlowIndicator(char c) { return c == '[' || c == ']' || c == '{' || c == '}' || c == ','; }

} // namespace

std::optional<Refusal> checkShape(const QByteArray& text)
{
    const char* s = text.constData();
    const qsizetype n = text.size();
    const auto refuse = [&](qsizetype at, const QString& why) { return std::optional<Refusal>(Refusal{why, markAt(text, at)}); };

    // Only the first line is checked. "a\rb\n" is refused at byte 1; "a\r\nb\rc" passes here.
    for (qsizetype i = 0; i < n && s[i] != '\n'; ++i)
        if (s[i] == '\r' && (i + 1 >= n || s[i + 1] != '\n'))
            return refuse(i, QStringLiteral("The lines of the text end in CR only; the lines of an adventure text end in "
                                            "LF or CR LF."));

    int depth = 0;
    qint64 values = 0;       // tokens since the outermost bracket opened
    bool plain = false;      // inside a plain value
    bool plainGoesOn = false; // a plain value may go on over the next line
    int plainParent = -1;    // out of brackets, it goes on over lines indented more than this
    bool inBlock = false;    // in the lines of a block text
    int blockParent = -1;
    int blockIndent = -1; // the block's indentation, once known
    int keyColumn = -1;   // on this line: the last key, the last "- "
    int dashColumn = -1;
    int scalarColumn = -1;
    bool spaceBefore = true;
    qsizetype lineStart = 0;
    bool atLineStart = true;
    qsizetype k = 0;

    // Only tokens inside brackets count; at depth 0 the short-circuit leaves values alone. "[a,
    // b]" counts '[', 'a', ',', 'b' and ']', five in all.
    const auto counted = [&](qsizetype at) -> std::optional<Refusal> {
        if (depth > 0 && ++values > MaxBracketedValues)
            return refuse(at, QStringLiteral("A list or mapping in brackets holds more than %1 values; write its records "
                                             "as the export does, one field to a line.")
                                  .arg(MaxBracketedValues));
        return std::nullopt;
    };
    // Callers add 1 to step past the LF, which may set k to n + 1; the loop then ends.
    const auto toLineEnd = [&](qsizetype from) {
        const void* eol = std::memchr(s + from, '\n', size_t(n - from));
        return eol ? static_cast<const char*>(eol) - s : n;
    };

    while (k < n) {
        // Indentation counts spaces only; tabs and CR after them still let a line count as blank.
        if (atLineStart) {
            lineStart = k;
            qsizetype e = k;
            while (e < n && s[e] == ' ')
                ++e;
            const int indent = int(e - k);
            qsizetype f = e;
            while (f < n && (s[f] == ' ' || s[f] == '\t' || s[f] == '\r'))
                ++f;
            const bool blank = f >= n || s[f] == '\n';
            // A block goes on over blank lines and over lines indented past its parent. Its first
            // non-blank line fixes blockIndent, and later lines must reach it. After "a: |", the
            // line "  x" sets it to 2, and "b: 1" at indent 0 ends the block.
            if (inBlock) {
                if (blank || (blockIndent < 0 ? indent > blockParent : indent >= blockIndent)) {
                    if (!blank && blockIndent < 0)
                        blockIndent = indent;
                    k = toLineEnd(k) + 1;
                    continue;
                }
                inBlock = false;
            }
            // A plain value cut by a line break goes on if the next non-blank line is in brackets,
            // or is indented past the value's parent and is not a "---" or "..." marker.
            if (plainGoesOn) {
                if (blank) {
                    k = toLineEnd(k) + 1;
                    continue;
                }
                const bool marker = indent == 0 && n - e >= 3
                    && (std::memcmp(s + e, "---", 3) == 0 || std::memcmp(s + e, "...", 3) == 0)
                    && (e + 3 >= n || isBlank(s[e + 3]));
                plain = depth > 0 || (indent > plainParent && !marker);
                plainGoesOn = false;
            }
            keyColumn = dashColumn = scalarColumn = -1;
            spaceBefore = true;
            atLineStart = false;
            k = e;
            continue;
        }
        const char c = s[k];
        if (c == '\n') {
            if (plain) {
                plainGoesOn = true;
                plain = false;
            }
            atLineStart = true;
            ++k;
            continue;
        }
        // A plain value is skipped byte by byte. It ends at a '#' after a blank, at a ':' that
        // makes it a key, or, in brackets, at a flow indicator.
        if (plain) {
            if (c == '#' && spaceBefore) {
                plain = false;
                k = toLineEnd(k);
                continue;
            }
            const char next = k + 1 < n ? s[k + 1] : '\n';
            // "a:b" stays one value. In "a: b", a becomes a key at the column where it began.
            if (c == ':' && (isBlank(next) || (depth > 0 && isFlowIndicator(next)))) {
                plain = false;
                keyColumn = scalarColumn;
                ++k;
                spaceBefore = false;
                continue;
            }
            if (depth == 0 || !isFlowIndicator(c)) {
                spaceBefore = c == ' ' || c == '\t';
                ++k;
                continue;
            }
            plain = false; // a bracket or comma ends it, and counts as itself
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            spaceBefore = true;
            ++k;
            continue;
        }
        // Column is counted in bytes from lineStart, which a multi-line quoted text moves to its
        // own last line.
        const int column = int(k - lineStart);
        const char next = k + 1 < n ? s[k + 1] : '\n';
        spaceBefore = false;
        switch (c) {
        case '#':
            k = toLineEnd(k);
            continue;
        // A quoted text is one token and is skipped whole. Doubled '' in single quotes, and any
        // backslash pair in double quotes, do not end it.
        case '"':
        case '\'': {
            if (auto r = counted(k))
                return r;
            scalarColumn = column;
            qsizetype j = k + 1;
            while (j < n) {
                if (s[j] == c) {
                    if (c == '\'' && j + 1 < n && s[j + 1] == '\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                if (c == '"' && s[j] == '\\' && j + 1 < n) {
                    if (s[j + 1] == '\n')
                        lineStart = j + 2;
                    j += 2;
                    continue;
                }
                if (s[j] == '\n')
                    lineStart = j + 1;
                ++j;
            }
            if (j >= n)
                return std::nullopt; // not closed: the parser says so
            k = j + 1;
            continue;
        }
        case '[':
        case '{':
            if (depth == 0)
                values = 0;
            // The depth is checked before the bracket is counted, so a 33rd nested '[' is refused
            // for nesting.
            if (++depth > MaxNesting)
                return refuse(k, QStringLiteral("Lists and mappings in brackets nest more than %1 deep here.").arg(MaxNesting));
            if (auto r = counted(k))
                return r;
            ++k;
            continue;
        case ']':
        case '}':
        case ',':
            if (auto r = counted(k))
                return r;
            // A closer at depth 0 leaves depth at 0 instead of going negative.
            if (c != ',' && depth > 0)
                --depth;
            ++k;
            continue;
        case '-':
        case '?':
        case ':':
            // These are indicators only when a blank follows, or, for ':' in brackets, a flow
            // indicator; "-1" therefore begins a plain value. Dash columns are kept only outside
            // brackets.
            if (isBlank(next) || (c == ':' && depth > 0 && isFlowIndicator(next))) {
                if (c == '-' && depth == 0)
                    dashColumn = column;
                if (c == ':')
                    keyColumn = scalarColumn;
                if (auto r = counted(k))
                    return r;
                ++k;
                continue;
            }
            break;
        case '|':
        case '>':
            if (depth > 0)
                break;
            {
                // The block's parent is the line's key, else its dash, else one column left of the
                // indicator. With "key: |2" and the key at column 0, blockIndent is 0 + 2 = 2.
                const int parent = keyColumn >= 0 ? keyColumn : dashColumn >= 0 ? dashColumn : column - 1;
                int explicitIndent = 0;
                for (qsizetype j = k + 1; j < n && !isBlank(s[j]); ++j)
                    if (s[j] >= '1' && s[j] <= '9')
                        explicitIndent = s[j] - '0';
                inBlock = true;
                blockParent = parent;
                blockIndent = explicitIndent > 0 ? qMax(parent, 0) + explicitIndent : -1;
                // The rest of the header line is skipped; its LF then starts the block's first
                // line.
                k = toLineEnd(k);
                continue;
            }
        // Tags are not counted as tokens.
        case '!': // a tag; it ends where a quoted value may begin
            ++k;
            while (k < n && !isBlank(s[k]) && !isFlowIndicator(s[k]) && s[k] != '"')
                ++k;
            continue;
        // An anchor or alias counts once, and its name is skipped up to a blank or flow indicator.
        case '&':
        case '*':
            if (auto r = counted(k))
                return r;
            ++k;
            while (k < n && !isBlank(s[k]) && !isFlowIndicator(s[k]))
                ++k;
            continue;
        case '%':
            // A '%' at column 0 starts a directive, and its line is skipped.
            if (column == 0) {
                k = toLineEnd(k);
                continue;
            }
            break;
        default:
            break;
        }
        // A plain value begins.
        if (auto r = counted(k))
            return r;
        plain = true;
        scalarColumn = column;
        // plainParent decides, as at line starts above, whether the value goes on over the next
        // line.
        plainParent = keyColumn >= 0 ? keyColumn : dashColumn >= 0 ? dashColumn : column - 1;
        ++k;
    }
    return std::nullopt;
}

} // namespace AdventureText
