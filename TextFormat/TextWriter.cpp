// Writing the adventure as text: our own small writer, which writes each value so that the
// reader gives it back exactly.

#include "TextFormat/AdventureText.h"

#include "Common/Format/FileReplacing.h"

#include "Platform/Database/SqliteStatement.h"
#include "TextFormat/TextFields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUtf8StringView>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace AdventureText {

namespace {

// The text being written: one buffer, grown by doubling, written through a pointer.
class Sink {
public:
    explicit Sink(qsizetype capacity)
    {
        m_buf.resize(qMax<qsizetype>(capacity, 64));
        m_begin = m_p = m_buf.data();
        m_end = m_begin + m_buf.size();
    }
    Sink& append(const char* s, qsizetype n)
    {
        if (m_end - m_p < n)
            grow(n);
        std::memcpy(m_p, s, size_t(n));
        m_p += n;
        return *this;
    }
    Sink& operator+=(char c)
    {
        if (m_p == m_end)
            grow(1);
        *m_p++ = c;
        return *this;
    }
    Sink& operator+=(const char* s) { return append(s, qsizetype(std::strlen(s))); }
    Sink& operator+=(const QByteArray& s) { return append(s.constData(), s.size()); }
    void number(qint64 n)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        append(digits, end - digits);
    }
    QByteArray take()
    {
        m_buf.resize(m_p - m_begin);
        return std::move(m_buf);
    }

private:
    void grow(qsizetype n)
    {
        const qsizetype used = m_p - m_begin;
        m_buf.resize(qMax(m_buf.size() * 2, used + n));
        m_begin = m_buf.data();
        m_p = m_begin + used;
        m_end = m_begin + m_buf.size();
    }
    QByteArray m_buf;
    char* m_begin = nullptr;
    char* m_p = nullptr;
    char* m_end = nullptr;
};

// How a character of a text must be written: as it stands, or only as an escape.
bool mustEscape(char32_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || (c >= 0x7F && c <= 0x9F) || c == 0x2028
        || c == 0x2029 || c == 0xFEFF || c == 0xFFFE || c == 0xFFFF || (c >= 0xD800 && c <= 0xDFFF);
}

// The code point at `i` of valid UTF-8 (Qt writes nothing else), and its length.
char32_t codePointAt(const QByteArray& s, qsizetype i, int& length)
{
    const auto b = [&](qsizetype k) { return char32_t(uchar(s[k])); };
    const char32_t lead = b(i);
    if (lead < 0x80 || i + 1 >= s.size()) {
        length = 1;
        return lead;
    }
    if (lead < 0xE0) {
        length = 2;
        return ((lead & 0x1F) << 6) | (b(i + 1) & 0x3F);
    }
    if (lead < 0xF0 || i + 3 >= s.size()) {
        length = qMin<qsizetype>(3, s.size() - i);
        return length < 3 ? lead : ((lead & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
    }
    length = 4;
    return ((lead & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) | (b(i + 3) & 0x3F);
}

// Whether a character of UTF-8 starting with this byte may need an escape: all ASCII and the
// leads of the few ranges mustEscape names beyond it.
inline bool mayNeedCare(uchar c)
{
    static constexpr auto table = [] {
        std::array<bool, 256> t{};
        for (int b = 0; b < 0x20; ++b)
            t[size_t(b)] = true;
        for (int b : {0x7F, int('"'), int('\\'), 0xC2, 0xE2, 0xEF, 0xED})
            t[size_t(b)] = true;
        return t;
    }();
    return table[c];
}

void appendHex(Sink& out, char32_t c, int digits)
{
    static const char hex[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += hex[(c >> shift) & 0xF];
}

void writeQuoted(Sink& out, const QByteArray& s)
{
    out += '"';
    qsizetype run = 0; // start of the stretch written as it stands
    for (qsizetype i = 0; i < s.size();) {
        const uchar c = uchar(s[i]);
        if (!mayNeedCare(c)) {
            ++i;
            continue;
        }
        int length = 1;
        const char32_t cp = codePointAt(s, i, length);
        const char* plain = nullptr;
        switch (cp) {
        case u'"': plain = "\\\""; break;
        case u'\\': plain = "\\\\"; break;
        case u'\t': plain = "\\t"; break;
        case u'\n': plain = "\\n"; break;
        case u'\r': plain = "\\r"; break;
        default: break;
        }
        if (!plain && !mustEscape(cp)) {
            i += length;
            continue;
        }
        out.append(s.constData() + run, i - run);
        if (plain) {
            out += plain;
        } else if (cp < 0x100) {
            out += "\\x";
            appendHex(out, cp, 2);
        } else {
            out += "\\u";
            appendHex(out, cp, 4);
        }
        i += length;
        run = i;
    }
    out.append(s.constData() + run, s.size() - run);
    out += '"';
}

// Writes the text as a block when a block holds it exactly; false when it does not, having
// written nothing. A block needs a line break, lines that end all in LF or all in CR LF, a
// first line that is not empty and does not begin with a blank, no line beginning with a tab,
// and no character that only an escape can write.
bool writeBlock(Sink& out, const QByteArray& s, const char* indent)
{
    if (s.isEmpty() || s[0] == ' ' || s[0] == '\t' || s[0] == '\n' || s[0] == '\r')
        return false;
    bool crlf = false;
    bool lf = false;
    int breaks = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const uchar c = uchar(s[i]);
        if (c == '\r') {
            if (i + 1 >= s.size() || s[i + 1] != '\n')
                return false;
            crlf = true;
            ++breaks;
            ++i;
            if (i + 1 < s.size() && s[i + 1] == '\t')
                return false;
        } else if (c == '\n') {
            lf = true;
            ++breaks;
            if (i + 1 < s.size() && s[i + 1] == '\t')
                return false;
        } else if (c == '"' || c == '\\' || c == '\t') {
            continue;
        } else if (mayNeedCare(c)) {
            int length = 1;
            if (mustEscape(codePointAt(s, i, length)))
                return false;
            i += length - 1;
        }
    }
    if (breaks == 0 || (crlf && lf))
        return false;
    const QByteArray lineBreak = crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    // The final breaks: none (strip), one (clip) or more (keep).
    int final = 0;
    for (qsizetype end = s.size(); end >= lineBreak.size()
         && std::memcmp(s.constData() + end - lineBreak.size(), lineBreak.constData(), size_t(lineBreak.size())) == 0;
         end -= lineBreak.size())
        ++final;
    out += crlf ? "!crlf |" : "|";
    if (final == 0)
        out += '-';
    else if (final > 1)
        out += '+';
    out += '\n';
    qsizetype from = 0;
    const qsizetype body = s.size() - qsizetype(final) * lineBreak.size();
    for (;;) {
        qsizetype at = s.indexOf(lineBreak, from);
        if (at < 0 || at >= body)
            at = body;
        if (at > from) {
            out += indent;
            out.append(s.constData() + from, at - from);
        }
        out += '\n';
        from = at + lineBreak.size();
        if (at >= body)
            break;
    }
    // The kept final breaks beyond the first stand as empty lines.
    for (int k = 1; k < final; ++k)
        out += '\n';
    return true;
}

// One value of a row read through SQLite's own interface, written as the field holds it.
void writeValue(Sink& out, const SqliteStatement& row, int column)
{
    switch (row.type(column)) {
    case SqliteStatement::Type::Null:
        out += "~\n";
        return;
    case SqliteStatement::Type::Integer:
        out.number(row.integer(column));
        out += '\n';
        return;
    default:
        break;
    }
    const QByteArrayView stored = row.text(column);
    QByteArray text = QByteArray::fromRawData(stored.data(), stored.size());
    // What is not UTF-8 reads as the rest of the program reads it, through QString.
    if (!QUtf8StringView(text).isValidUtf8())
        text = QString::fromUtf8(text).toUtf8();
    if (!writeBlock(out, text, "      ")) {
        writeQuoted(out, text);
        out += '\n';
    }
}

bool sectionWanted(Connection& cn, const Section& s, const ExportOptions& options)
{
    switch (s.presence) {
    case Presence::Always:
        return true;
    case Presence::SavedGames:
        return options.savedGames;
    case Presence::WhenStored:
        return hasTable(cn, s.table);
    }
    return false;
}

} // namespace

QByteArray exportText(Connection& cn, const ExportOptions& options)
{
    // The text is about the size of the file; a buffer of that size seldom needs to grow.
    Sink out(qsizetype(qBound<qint64>(
        1 << 16,
        cn.scalar(QStringLiteral("SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()")).toLongLong(),
        qint64(1) << 28)));
    out += formatLine();
    out += '\n';
    QList<QPair<QByteArray, qint64>> counts;
    for (const Section& s : sections()) {
        if (!sectionWanted(cn, s, options))
            continue;
        out += s.name;
        out += ':';
        SqliteStatement rows(cn, s.selectSql.toUtf8());
        bool any = false;
        qint64 count = 0;
        while (rows.step()) {
            if (!any)
                out += '\n';
            any = true;
            ++count;
            for (int i = 0; i < s.fields.size(); ++i) {
                out += s.keys[i];
                writeValue(out, rows, i);
            }
        }
        if (!any)
            out += " []\n";
        counts << qMakePair(s.name, count);
    }
    out += CountersName;
    out += ':';
    bool anyCounter = false;
    if (hasTable(cn, QStringLiteral("sqlite_sequence"))) {
        RowReader rows = cn.read(QStringLiteral("SELECT name, seq FROM sqlite_sequence ORDER BY name"));
        while (rows.next()) {
            const QString table = rows.value(0).toString();
            if (!counterTables().contains(table) || rows.value(1).isNull())
                continue;
            if (!anyCounter)
                out += '\n';
            anyCounter = true;
            out += "  " + table.toLatin1() + ": " + QByteArray::number(rows.value(1).toLongLong()) + '\n';
        }
    }
    if (!anyCounter)
        out += " {}\n";
    // Last, what only a whole text has.
    out += RecordCountsName;
    out += ":\n";
    for (const auto& [name, count] : counts) {
        out += "  " + name + ": ";
        out.number(count);
        out += '\n';
    }
    return out.take();
}

void exportToFile(Connection& cn, const QString& out, const ExportOptions& options)
{
    if (out != QLatin1String("-") && FileReplacing::sameFile(out, cn.path()))
        throw VbError(VbError::PathFileAccessError,
                      QStringLiteral("Path/File access error: the text cannot take the place of the adventure it is made from (%1).")
                          .arg(QDir::toNativeSeparators(out)));
    const QByteArray text = exportText(cn, options);
    if (out == QLatin1String("-")) {
        QFile stdoutFile;
        if (!stdoutFile.open(stdout, QIODevice::WriteOnly) || stdoutFile.write(text) != text.size() || !stdoutFile.flush())
            throw VbError(VbError::PathFileAccessError,
                          QStringLiteral("Path/File access error: the text could not be written to standard output."));
        return;
    }
    if (const FileReplacing::Report written = FileReplacing::replace(out, text); !written.ok())
        throw VbError(VbError::PathFileAccessError, QStringLiteral("Path/File access error: the text could not be written to %1 (%2).")
                                                        .arg(QDir::toNativeSeparators(out), written.cause));
}

} // namespace AdventureText
