/*
 * Converts an adventure's database to a YAML text, and builds a new adventure from such a text.
 * sections() describes each table as a section with typed, range-checked fields. exportText()
 * reads each wanted section straight through SQLite and writes records with Sink, as block or
 * quoted texts, ending with counters and record-counts. importText() checks the text's size,
 * encoding and bracket shape, then builds the adventure at a spare name beside its target. Large
 * texts are read in pieces on several threads and then stored in one pass; otherwise the whole
 * text goes through the Reader's event state machine. The spare is renamed over the target only
 * when everything has been stored.
 */
#include "TextFormat/AdventureText.h"

#include "Common/Format/AdventureFile.h"
#include "Common/Format/AdventureSchema.h"
#include "Core/EngineLimits.h"
#include "Common/Format/SpareFiles.h"
#include "Platform/Database/Catalog.h"
#include "Walkthrough/WalkthroughStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>
#include <QUtf8StringView>

#include <sqlite3.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <limits>
#include <optional>
#include <memory>
#include <new>
#include <streambuf>
#include <thread>
#include <utility>
#include <vector>

namespace AdventureText {

namespace {

// Every text begins with this key and this version; formatLine() writes them, and topKey() refuses
// a text whose first key differs.
constexpr char FormatKey[] = "taleweave-adventure";
constexpr char FormatVersion[] = "1";
// Far beyond the largest adventure (whose text is under 1 MB); the parser counts its place in
// the text in an int, and needs several times the text's size to read it.
constexpr qsizetype MaxTextSize = qsizetype(1) << 28;

// One field of a record: a column, with what the column holds.
struct Field {
    QString name;
    bool integer = false;
    // For an integer field, min and max are the inclusive range number() checks the written value
    // against.
    qint64 min = 0;
    qint64 max = 0;
    // Counted in code points, as codePointLength() counts them, after any !crlf has turned LF into
    // CR LF.
    int maxLength = -1; // in characters; -1 when any length
    // endRecord() refuses a record whose field is Null, whether written as ~ or left out.
    bool notNull = false;
    // An empty text is refused, though ~ still gives Null unless notNull forbids it.
    bool nonEmpty = false;
    QStringList oneOf; // when not empty, the only texts the column takes
};

// Always sections are written by every export. SavedGames sections are written only when
// ExportOptions asks for saved games. WhenStored sections are written only when their table exists
// in the file.
enum class Presence { Always, SavedGames, WhenStored };

// One section of the text: the rows of one table.
struct Section {
    QByteArray name; // in the text
    QString table;
    // Placed after ORDER BY in selectSql, so the export writes the rows in this order.
    QString orderBy;
    Presence presence = Presence::Always;
    QList<Field> fields;
    QString selectSql;
    QString insertSql;
    // The first field's key starts a list item and the others are indented under it: for fields a
    // and b, "  - a: " and "    b: ".
    QList<QByteArray> keys; // each field's line up to its value, as the export writes it
};

constexpr qint64 Int32Min = std::numeric_limits<qint32>::min();
constexpr qint64 Int32Max = std::numeric_limits<qint32>::max();
constexpr qint64 Int64Min = std::numeric_limits<qint64>::min();
constexpr qint64 Int64Max = std::numeric_limits<qint64>::max();

// An integer field carries its inclusive range; notNull says whether endRecord() refuses a Null.
Field integerField(const QString& name, qint64 min, qint64 max, bool notNull)
{
    Field f;
    f.name = name;
    f.integer = true;
    f.min = min;
    f.max = max;
    f.notNull = notNull;
    return f;
}

// A maxLength of -1 means any length.
Field textField(const QString& name, bool notNull, int maxLength = -1)
{
    Field f;
    f.name = name;
    f.maxLength = maxLength;
    f.notNull = notNull;
    return f;
}

// The fields of one of the adventure's own tables, as its schema defines them.
QList<Field> schemaFields(const QString& table)
{
    // Built once, on first use, from the schema's own statements; the columns allowed zero-length
    // texts are marked so nonEmpty can be derived from them.
    static const Catalog catalog = [] {
        Catalog cat;
        for (const QString& s : AdventureSchema::tableStatements())
            cat.define(s);
        for (const auto& [t, c] : AdventureSchema::zeroLengthColumns())
            cat.Tables(t).Columns(c).Properties(Catalog::AllowZeroLength) = true;
        return cat;
    }();
    // A column is primary when some primary index of this table names it; table and column are
    // compared in any letter case.
    const auto primary = [&](const QString& column) {
        for (const Catalog::Index& i : catalog.indexes())
            if (i.primary && i.table.compare(table, Qt::CaseInsensitive) == 0
                && i.column.compare(column, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QList<Field> fields;
    // Here the table's name must match exactly. A table the catalog does not hold gives an empty
    // list of fields.
    for (const Catalog::Table& t : catalog.tables()) {
        if (t.name != table)
            continue;
        for (const Catalog::Column& c : t.columns) {
            Field f;
            switch (c.type) {
            // A Long holds 32 bits and must have a value only when it is the table's primary key.
            case Catalog::Column::Long:
                f = integerField(c.name, Int32Min, Int32Max, primary(c.name));
                break;
            // A Counter always has a value and keeps the 32-bit range.
            case Catalog::Column::Counter:
                f = integerField(c.name, Int32Min, Int32Max, true);
                break;
            // A Bit takes only 0 or 1 and must have a value.
            case Catalog::Column::Bit:
                f = integerField(c.name, 0, 1, true);
                break;
            case Catalog::Column::Text:
            case Catalog::Column::Memo:
                // A Text column's length is its declared size; a Memo has no limit. Either is
                // nonEmpty unless the schema lets it hold a zero-length text.
                f = textField(c.name, primary(c.name), c.type == Catalog::Column::Text ? c.size : -1);
                f.nonEmpty = !c.allowsZeroLength();
                break;
            case Catalog::Column::DateTime:
                // The database itself checks that it is a date.
                f = textField(c.name, false);
                break;
            }
            fields << f;
        }
    }
    return fields;
}

const QString WalkthroughsTable = QStringLiteral("Walkthroughs");
const QString WalkthroughStepsTable = QStringLiteral("WalkthroughSteps");

// The walkthrough tables are described here, not in the adventure's schema. wlk_seed takes 0 to
// 4294967295, the range of an unsigned 32-bit number.
QList<Field> walkthroughFields()
{
    return {integerField(QStringLiteral("wlk_id"), Int64Min, Int64Max, true),
            textField(QStringLiteral("wlk_name"), true),
            integerField(QStringLiteral("wlk_seed"), 0, 4294967295LL, true),
            textField(QStringLiteral("wlk_recorded"), true), textField(QStringLiteral("wlk_approved"), true)};
}

// stp_kind takes one of three texts only; fieldValue() refuses any other, comparing in exact case.
QList<Field> walkthroughStepFields()
{
    Field kind = textField(QStringLiteral("stp_kind"), true);
    kind.oneOf = {QStringLiteral("start"), QStringLiteral("line"), QStringLiteral("answer")};
    return {integerField(QStringLiteral("wlk_id"), Int64Min, Int64Max, true),
            integerField(QStringLiteral("stp_no"), Int64Min, Int64Max, true), kind,
            textField(QStringLiteral("stp_command"), true), textField(QStringLiteral("stp_text"), false)};
}

// Built once. For each layout it takes the fields, then derives the keys, the select and the
// insert from them in one order. The order of `layouts` is the order the export writes the
// sections in, and the order of its record-counts.
const QList<Section>& sections()
{
    static const QList<Section> all = [] {
        struct Layout {
            const char* name;
            const char* table;
            const char* orderBy;
            Presence presence;
        };
        // The vocabulary and the settings keep their stored order: the engine reads the words
        // in that order, and the first of two equal spellings is the one it finds.
        const Layout layouts[] = {
            {"settings", "Sys", "rowid", Presence::Always},
            {"locations", "Locations", "loc_id, rowid", Presence::Always},
            {"objects", "Objects", "obj_id, rowid", Presence::Always},
            {"messages", "Messages", "msg_id, rowid", Presence::Always},
            {"system-messages", "SysMsg", "sys_id, rowid", Presence::Always},
            {"vocabulary", "Words", "rowid", Presence::Always},
            {"events", "Events", "evt_id", Presence::Always},
            {"status", "Status", "evt_id", Presence::Always},
            {"walkthroughs", "Walkthroughs", "wlk_id", Presence::WhenStored},
            {"walkthrough-steps", "WalkthroughSteps", "wlk_id, stp_no", Presence::WhenStored},
            {"saves", "Saves", "sav_id, rowid", Presence::SavedGames},
            {"saves-flags", "SavesFlags", "sav_id, rowid", Presence::SavedGames},
            {"saves-objects", "SavesObjects", "rowid", Presence::SavedGames},
        };
        QList<Section> list;
        for (const Layout& layout : layouts) {
            Section s;
            s.name = layout.name;
            s.table = QString::fromLatin1(layout.table);
            s.orderBy = QString::fromLatin1(layout.orderBy);
            s.presence = layout.presence;
            // The two walkthrough tables take the fields defined above; every other table takes
            // its schema's.
            s.fields = s.table == WalkthroughsTable       ? walkthroughFields()
                       : s.table == WalkthroughStepsTable ? walkthroughStepFields()
                                                          : schemaFields(s.table);
            QStringList names;
            QStringList marks;
            for (const Field& f : s.fields) {
                names << f.name;
                marks << QStringLiteral("?");
            }
            for (int i = 0; i < s.fields.size(); ++i)
                s.keys << (i == 0 ? "  - " : "    ") + s.fields[i].name.toLatin1() + ": ";
            // For events, say, this gives SELECT <fields> FROM Events ORDER BY evt_id.
            s.selectSql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                              .arg(names.join(QStringLiteral(", ")), s.table, s.orderBy);
            // One ? for each field, in field order, so the value at index i of a row binds at
            // position i + 1 in insertRow().
            s.insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(s.table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            list << s;
        }
        return list;
    }();
    return all;
}

// The tables whose numbers the database counts; their next numbers stand under `counters`.
const QStringList& counterTables()
{
    // Only these two tables' next numbers are exported, and counterKey() refuses any other name.
    static const QStringList tables = {QStringLiteral("Events"), QStringLiteral("Status")};
    return tables;
}
constexpr char CountersName[] = "counters";

bool hasTable(Connection& cn, const QString& table)
{
    // The name is compared without regard to case, so a table stored in other letters still counts
    // as present.
    return cn.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                     {table})
               .toLongLong()
        > 0;
}

// ---- Writing ----------------------------------------------------------------------------

// The text being written: one buffer, grown by doubling, written through a pointer.
class Sink {
public:
    // The buffer is given at least 64 bytes. m_begin, m_p and m_end point into m_buf, so every
    // resize must set them again from data().
    explicit Sink(qsizetype capacity)
    {
        m_buf.resize(qMax<qsizetype>(capacity, 64));
        m_begin = m_p = m_buf.data();
        m_end = m_begin + m_buf.size();
    }
    Sink& append(const char* s, qsizetype n)
    {
        // The buffer grows only when fewer than n bytes remain after m_p.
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
    // 24 characters hold any 64-bit number: at most 19 digits and a sign.
    void number(qint64 n)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        append(digits, end - digits);
    }
    // The buffer is cut to the bytes written and moved out. Call this last: the pointers still
    // point at the buffer just moved.
    QByteArray take()
    {
        m_buf.resize(m_p - m_begin);
        return std::move(m_buf);
    }

private:
    // The new size is twice the old or what the append needs, whichever is more: with 64 bytes, 60
    // of them used, an append of 10 grows it to 128.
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
    // True for the C0 controls except tab, LF and CR, and for DEL and the C1 controls, U+2028 and
    // U+2029, U+FEFF, U+FFFE and U+FFFF, and the surrogate range.
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || (c >= 0x7F && c <= 0x9F) || c == 0x2028
        || c == 0x2029 || c == 0xFEFF || c == 0xFFFE || c == 0xFFFF || (c >= 0xD800 && c <= 0xDFFF);
}

// The code point at `i` of valid UTF-8 (Qt writes nothing else), and its length.
char32_t codePointAt(const QByteArray& s, qsizetype i, int& length)
{
    // The input is taken as valid UTF-8, so only the lead byte is checked to choose the length. é,
    // bytes C3 A9, gives ((0xC3 & 0x1F) << 6) | (0xA9 & 0x3F) = 0xE9, with length 2. Near the
    // array's end, the lead byte itself is returned with a shortened length.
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
    // True for every C0 byte, DEL, the quote and the backslash. It is also true for four lead
    // bytes: C2 (U+0080–U+00BF, the C1 controls), E2 (U+2000–U+2FFF, with U+2028 and U+2029), EF
    // (U+F000–U+FFFF, with U+FEFF, U+FFFE and U+FFFF) and ED (U+D000–U+DFFF, the surrogates).
    // Every other byte is copied without decoding.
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

// Writes the lowest `digits` hex digits, highest first: 0x2028 with 4 digits gives "2028".
void appendHex(Sink& out, char32_t c, int digits)
{
    static const char hex[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += hex[(c >> shift) & 0xF];
}

// Bytes that need no care are not copied one by one: each stretch between escapes goes in one
// append. For a"b the output is "a\"b".
void writeQuoted(Sink& out, const QByteArray& s)
{
    out += '"';
    qsizetype run = 0; // start of the stretch written as it stands
    for (qsizetype i = 0; i < s.size();) {
        const uchar c = uchar(s[i]);
        // A byte the table does not flag is passed over without decoding.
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
        // A flagged character that needs nothing, such as © (C2 A9), is passed over as a whole.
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
    // An empty text, or one that begins with a blank or a line break, cannot be a block: its first
    // line would read differently.
    if (s.isEmpty() || s[0] == ' ' || s[0] == '\t' || s[0] == '\n' || s[0] == '\r')
        return false;
    bool crlf = false;
    bool lf = false;
    int breaks = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const uchar c = uchar(s[i]);
        // A CR must be followed by LF; the pair counts as one break, and i steps over the LF.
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
    // A single-line text stays quoted, and so does one that mixes LF with CR LF endings.
    if (breaks == 0 || (crlf && lf))
        return false;
    const QByteArray lineBreak = crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    // The final breaks: none (strip), one (clip) or more (keep).
    int final = 0;
    // The breaks at the end are counted back from the end: "a\nb\n\n" has 2, so it takes keep (+).
    for (qsizetype end = s.size(); end >= lineBreak.size()
         && std::memcmp(s.constData() + end - lineBreak.size(), lineBreak.constData(), size_t(lineBreak.size())) == 0;
         end -= lineBreak.size())
        ++final;
    // A text whose lines end in CR LF carries the !crlf tag, which fieldValue() reads to put the
    // CR back before each LF.
    out += crlf ? "!crlf |" : "|";
    if (final == 0)
        out += '-';
    else if (final > 1)
        out += '+';
    out += '\n';
    qsizetype from = 0;
    // The body is the text without its final breaks; the loop below writes the body's lines only.
    const qsizetype body = s.size() - qsizetype(final) * lineBreak.size();
    // Each line is written indented, and an empty line as a bare line break with no blanks. "a\nb"
    // becomes |- with two indented lines, a and b. "a\nb\n" becomes | with the same two lines.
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
void writeValue(Sink& out, sqlite3_stmt* row, int column)
{
    // NULL is written as ~ and an integer as its digits. Every other type, a real or a blob
    // included, goes on as text.
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
        out += "~\n";
        return;
    case SQLITE_INTEGER:
        out.number(qint64(sqlite3_column_int64(row, column)));
        out += '\n';
        return;
    default:
        break;
    }
    const char* bytes = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    const int size = sqlite3_column_bytes(row, column);
    // fromRawData copies nothing. The bytes SQLite gave stay valid until the statement moves on,
    // which is after this value has been written.
    QByteArray text = QByteArray::fromRawData(bytes ? bytes : "", size);
    // What is not UTF-8 reads as the rest of the program reads it, through QString.
    if (!QUtf8StringView(text).isValidUtf8())
        text = QString::fromUtf8(text).toUtf8();
    // Six spaces of indentation place a block's lines deeper than the field keys, which stand at
    // four.
    if (!writeBlock(out, text, "      ")) {
        writeQuoted(out, text);
        out += '\n';
    }
}

// Runs a statement of the export's own on SQLite's handle, a row at a time.
class DirectRead {
public:
    // The statement runs on the connection's own SQLite handle. A prepare that fails throws
    // DatabaseError with the primary result code: the low byte of the extended code.
    DirectRead(Connection& cn, const QString& sql) : m_db(static_cast<sqlite3*>(cn.sqliteHandle()))
    {
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &m_statement, nullptr) != SQLITE_OK)
            fail();
    }
    ~DirectRead() { sqlite3_finalize(m_statement); }
    DirectRead(const DirectRead&) = delete;
    DirectRead& operator=(const DirectRead&) = delete;

    // True for each row. False once the statement is done. Any other step result is thrown.
    bool next()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    sqlite3_stmt* row() const { return m_statement; }

private:
    [[noreturn]] void fail() const
    {
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_errcode(m_db) & 0xff);
    }
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// Whether the export writes this section; see Presence.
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

// ---- Reading ----------------------------------------------------------------------------

// Why the text is refused, and where; thrown out of the parser's events. No std::exception,
// so that nothing on the way takes it for a failure of the database.
struct Refusal {
    // The reason, and the place in the text that refused() turns into a line and column.
    QString why;
    YAML::Mark mark;
};

// The first byte of `text` that is not UTF-8, or -1.
qsizetype firstNonUtf8(const QByteArray& text)
{
    // Checks each sequence fully: an overlong form, a surrogate or a value past U+10FFFF is
    // refused. C0 80 is refused at its lead, since C0 is outside C2–DF. E0 80 80 decodes to 0,
    // below its least 0x800, and is refused too.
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

YAML::Mark markAt(const QByteArray& text, qsizetype pos)
{
    YAML::Mark m;
    m.pos = int(pos);
    m.line = int(text.left(pos).count('\n'));
    const qsizetype lineStart = text.lastIndexOf('\n', pos - 1) + 1;
    m.column = int(QString::fromUtf8(text.mid(lineStart, pos - lineStart)).size());
    return m;
}

// The characters of UTF-8, as SQLite's length() counts them.
qsizetype codePointLength(const std::string& s)
{
    // Counts every byte that is not a continuation byte, so "é" (two bytes) counts as 1.
    qsizetype n = 0;
    for (const char c : s)
        n += (uchar(c) & 0xC0) != 0x80;
    return n;
}

// A value of the text as a refusal may repeat it: at most its first 80 characters.
QString shortened(const QString& value)
{
    // Keeps 80 UTF-16 units and adds an ellipsis. When the 80th unit is a high surrogate, the cut
    // comes one earlier, so no pair is split.
    constexpr qsizetype Shown = 80;
    if (value.size() <= Shown)
        return value;
    const qsizetype cut = value.at(Shown - 1).isHighSurrogate() ? Shown - 1 : Shown;
    return value.left(cut) + QChar(0x2026);
}

// At most 324 bytes are decoded, and shortened() then cuts to its 80 units.
QString shortened(const std::string& value)
{
    // Only the start is decoded: a value may be as long as the text. 320 bytes hold 80
    // characters of any width.
    return shortened(QString::fromUtf8(value.data(), qsizetype(qMin<size_t>(value.size(), 324))));
}

// ---- The text's shape, before the parser reads it ---------------------------------------
//
// The parser keeps every token of a list or mapping in brackets until it knows whether the
// whole is a key, and nests as deep as the brackets go, so that a short text of brackets
// costs memory and time far beyond its size. The export writes brackets only as [] and {};
// the text is first scanned, as the parser reads it (quoted texts, blocks, comments and
// plain values skipped), for brackets nested deeper or holding more than a text written by
// hand needs.

constexpr int MaxNesting = 32;
constexpr qint64 MaxBracketedValues = 50000;

// The blanks that end a token here: space, tab, CR and LF.
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// The characters that open, close or separate a list or mapping in brackets.
inline bool isFlowIndicator(char c) { return c == '[' || c == ']' || c == '{' || c == '}' || c == ','; }

// A walk over the bytes that keeps just enough state to know which characters are syntax. Quoted
// texts, comments, tags, anchors, block lines and plain values are stepped over. Brackets, commas
// and indicators are counted while inside brackets, and the depth is tracked. A refusal comes with
// its place.
std::optional<Refusal> checkShape(const QByteArray& text)
{
    const char* s = text.constData();
    const qsizetype n = text.size();
    const auto refuse = [&](qsizetype at, const QString& why) { return std::optional<Refusal>(Refusal{why, markAt(text, at)}); };

    // Only the first line is checked: a CR there not followed by LF means the lines end in CR
    // alone.
    for (qsizetype i = 0; i < n && s[i] != '\n'; ++i)
        if (s[i] == '\r' && (i + 1 >= n || s[i + 1] != '\n'))
            return refuse(i, QStringLiteral("The lines of the text end in CR only; the lines of an adventure text end in "
                                            "LF or CR LF."));

    int depth = 0;
    // Set back to 0 each time an outermost bracket opens, so the limit holds for each bracketed
    // whole on its own.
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

    // Counts a token only inside brackets, refusing the one past MaxBracketedValues.
    const auto counted = [&](qsizetype at) -> std::optional<Refusal> {
        if (depth > 0 && ++values > MaxBracketedValues)
            return refuse(at, QStringLiteral("A list or mapping in brackets holds more than %1 values; write its records "
                                             "as the export does, one field to a line.")
                                  .arg(MaxBracketedValues));
        return std::nullopt;
    };
    // The place of the next LF, or the text's end.
    const auto toLineEnd = [&](qsizetype from) {
        const void* eol = std::memchr(s + from, '\n', size_t(n - from));
        return eol ? static_cast<const char*>(eol) - s : n;
    };

    while (k < n) {
        // Indentation counts spaces only. A line holding nothing but spaces, tabs and CR counts as
        // blank.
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
            // A block goes on over blank lines and over lines indented deeper than its parent; the
            // first such line fixes its indentation. Under a key at column 4, lines at 6 set it to
            // 6, and the first line at 4 or less ends the block.
            if (inBlock) {
                if (blank || (blockIndent < 0 ? indent > blockParent : indent >= blockIndent)) {
                    if (!blank && blockIndent < 0)
                        blockIndent = indent;
                    k = toLineEnd(k) + 1;
                    continue;
                }
                inBlock = false;
            }
            // A plain value goes on over the next line inside brackets. Outside them it goes on
            // when the line is indented past its parent, unless a --- or ... at column 0 ends the
            // document there.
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
            // The key, dash and value columns hold for one line only.
            keyColumn = dashColumn = scalarColumn = -1;
            spaceBefore = true;
            atLineStart = false;
            k = e;
            continue;
        }
        const char c = s[k];
        // A line break does not end a plain value; it may go on, and the next line's indentation
        // decides.
        if (c == '\n') {
            if (plain) {
                plainGoesOn = true;
                plain = false;
            }
            atLineStart = true;
            ++k;
            continue;
        }
        if (plain) {
            // A # begins a comment only after a blank; inside a word it is part of the value.
            if (c == '#' && spaceBefore) {
                plain = false;
                k = toLineEnd(k);
                continue;
            }
            const char next = k + 1 < n ? s[k + 1] : '\n';
            // ": " (or a colon before a bracket or comma, in brackets) turns the plain text just
            // read into a key. Its column becomes the parent for a value that follows on this
            // line.
            if (c == ':' && (isBlank(next) || (depth > 0 && isFlowIndicator(next)))) {
                plain = false;
                keyColumn = scalarColumn;
                ++k;
                spaceBefore = false;
                continue;
            }
            // Outside brackets every character belongs to the plain value. Inside, a bracket or
            // comma ends it and is then handled below as itself.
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
        const int column = int(k - lineStart);
        const char next = k + 1 < n ? s[k + 1] : '\n';
        spaceBefore = false;
        switch (c) {
        case '#':
            k = toLineEnd(k);
            continue;
        // A quoted text counts as one token. A doubled ' inside single quotes and a backslash pair
        // inside double quotes do not close it. A line break inside moves lineStart, so columns
        // after the closing quote are measured on the last line.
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
            // The parser reports an unclosed quote with its own place.
            if (j >= n)
                return std::nullopt; // not closed: the parser says so
            k = j + 1;
            continue;
        }
        case '[':
        case '{':
            if (depth == 0)
                values = 0;
            if (++depth > MaxNesting)
                return refuse(k, QStringLiteral("Lists and mappings in brackets nest more than %1 deep here.").arg(MaxNesting));
            if (auto r = counted(k))
                return r;
            ++k;
            continue;
        // A closer at depth 0 leaves the depth at 0; the parser refuses it.
        case ']':
        case '}':
        case ',':
            if (auto r = counted(k))
                return r;
            if (c != ',' && depth > 0)
                --depth;
            ++k;
            continue;
        // These are indicators only before a blank (a colon also before a bracket or comma, in
        // brackets). "-5", for example, begins a plain value.
        case '-':
        case '?':
        case ':':
            if (isBlank(next) || (c == ':' && depth > 0 && isFlowIndicator(next))) {
                // Outside brackets, "- " marks the line's list item; its column becomes the parent
                // of a block or plain value on that line.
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
                // The block's parent is the line's key, else its dash, else the column before the
                // |. An explicit digit in the header fixes the indentation: |2 under a key at
                // column 4 takes lines at column 6. The rest of the header line is skipped.
                const int parent = keyColumn >= 0 ? keyColumn : dashColumn >= 0 ? dashColumn : column - 1;
                int explicitIndent = 0;
                for (qsizetype j = k + 1; j < n && !isBlank(s[j]); ++j)
                    if (s[j] >= '1' && s[j] <= '9')
                        explicitIndent = s[j] - '0';
                inBlock = true;
                blockParent = parent;
                blockIndent = explicitIndent > 0 ? qMax(parent, 0) + explicitIndent : -1;
                k = toLineEnd(k);
                continue;
            }
        // The tag's name is skipped; the value after it is scanned as usual.
        case '!': // a tag; it ends where a quoted value may begin
            ++k;
            while (k < n && !isBlank(s[k]) && !isFlowIndicator(s[k]) && s[k] != '"')
                ++k;
            continue;
        // An anchor or alias counts as a token, and its name is skipped. The Reader refuses both
        // later.
        case '&':
        case '*':
            if (auto r = counted(k))
                return r;
            ++k;
            while (k < n && !isBlank(s[k]) && !isFlowIndicator(s[k]))
                ++k;
            continue;
        // A % at column 0 is a directive, skipped to the line's end; elsewhere it begins a plain
        // value.
        case '%':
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
        plainParent = keyColumn >= 0 ? keyColumn : dashColumn >= 0 ? dashColumn : column - 1;
        ++k;
    }
    return std::nullopt;
}

// One value of a record as read: Null, a number or a UTF-8 text.
struct Value {
    // A text is held as the UTF-8 bytes the parser gave, which is how insertRow() binds it.
    enum Kind { Null, Integer, Text } kind = Null;
    qint64 n = 0;
    std::string text;
};

constexpr char HandWrittenName[] = "hand-written";
constexpr char RecordCountsName[] = "record-counts";

// Null for every name that is not a table's section: counters, record-counts, hand-written and
// unknown names.
const Section* sectionNamed(const QByteArray& name)
{
    for (const Section& s : sections())
        if (s.name == name)
            return &s;
    return nullptr;
}

// A count the text's record-counts give, and where.
struct DeclaredCount {
    // section points into sections(); mark is where the count stands, for a refusal that points
    // there.
    const Section* section = nullptr;
    qint64 count = 0;
    YAML::Mark mark;
};

QString cutOffWhy()
{
    return QStringLiteral("The text ends before its last table; it may be cut off. (A text written by hand that "
                          "leaves out its record-counts says \"%1: yes\" on its second line.)")
        .arg(QLatin1String(HandWrittenName));
}

// Whether the text is whole: every section it holds has the count its record-counts give,
// and those name no section the text does not hold. A text written by hand may leave the
// counts out.
void checkComplete(bool handWritten, bool countsSeen, const QList<DeclaredCount>& declared,
                   const QList<QByteArray>& seen, const std::vector<qint64>& read, const YAML::Mark& end)
{
    // A text with no record-counts passes only when it says it was written by hand; any other is
    // taken as cut off.
    if (!countsSeen) {
        if (handWritten)
            return;
        throw Refusal{cutOffWhy(), end};
    }
    // Each table section the text holds must have a count equal to the records read: a count of 12
    // over 11 records is refused at the count. Names that are no table, such as counters, are
    // skipped.
    for (const QByteArray& name : seen) {
        const Section* section = sectionNamed(name);
        if (!section)
            continue;
        const auto given = std::find_if(declared.begin(), declared.end(), [&](const DeclaredCount& c) { return c.section == section; });
        if (given == declared.end())
            throw Refusal{cutOffWhy(), end};
        // The records read are indexed by the section's place in sections(), found by pointer
        // difference.
        const qint64 records = read[size_t(section - sections().constData())];
        if (given->count != records)
            throw Refusal{QStringLiteral("record-counts: %1 holds %2 records in the text, not %3; the text may be cut off.")
                              .arg(QString::fromLatin1(name))
                              .arg(records)
                              .arg(given->count),
                          given->mark};
    }
    // A count naming a section the text does not hold is refused at that count.
    for (const DeclaredCount& c : declared)
        if (!seen.contains(c.section->name))
            throw Refusal{QStringLiteral("record-counts: the text has no section %1.").arg(QString::fromLatin1(c.section->name)), c.mark};
}

// A record read in a piece of the text, kept to be written once every piece has been read.
struct Record {
    const Section* section;
    int recordNo;
    std::vector<Value> row;
    YAML::Mark mark;
};

// Receives the parser's events and follows them through State: the format line, the sections and
// their records, counters, hand-written and record-counts. A reader of the whole text inserts each
// record as it closes. A reader of a piece keeps its records, and the writer stores them later
// through store().
class Reader final : public YAML::EventHandler {
public:
    // A reader of the whole text, or the writer of the pieces: it inserts into `cn`.
    explicit Reader(Connection& cn) : m_cn(&cn) {}

    // A reader of one piece of the text, on its own thread: it writes nothing and keeps its
    // records. `text` is the piece; `section`, when given, the section whose records the
    // piece goes on with, `before` how many of them came before it.
    Reader(const QByteArray& piece, bool first, const Section* section, int before) : m_piece(&piece)
    {
        // Only the first piece holds the format line; a later one reads as if it had been seen.
        m_formatSeen = !first;
        // A piece that goes on with a section starts inside it, waiting for the list of records.
        // Its records are numbered on from `before`. The section is entered first in m_seen, and
        // readInPieces() skips that entry.
        if (section) {
            m_section = section;
            m_seen << section->name;
            m_state = State::SectionValue;
            m_startAt = before;
            m_goesOn = true;
        }
    }
    // Each insert statement prepared for a section is finalized here.
    ~Reader() override
    {
        for (sqlite3_stmt* s : m_inserts)
            sqlite3_finalize(s);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The rows inserted by this reader; a piece's reader inserts none.
    qint64 records() const { return m_records; }
    std::vector<Record>& kept() { return m_kept; }
    const QList<QByteArray>& sectionsSeen() const { return m_seen; }
    const QList<QPair<QString, qint64>>& counters() const { return m_counters; }
    // What the text says of its own end: whether it was written by hand, the counts its
    // record-counts give, and the records read of each section (by its place in sections()).
    bool handWritten() const { return m_handWritten; }
    bool countsSeen() const { return m_countsSeen; }
    const QList<DeclaredCount>& declaredCounts() const { return m_declared; }
    const std::vector<qint64>& recordsRead() const { return m_read; }
    QStringList takeWarnings() { return std::move(m_warnings); }
    // False when the piece may not have been read as the whole text reads it: a quoted text
    // that goes on past its line, or a list or mapping written in brackets.
    bool pieceHolds() const { return !m_doubtful; }
    // Whether the piece ended where a piece may end.
    bool pieceEnded() const { return m_state == State::Done || (m_goesOn && m_state == State::TopKey); }

    // Writes one record; a record the database refuses is refused with its name.
    void store(Record& r)
    {
        // Loads a kept record as the record being read, all fields counted as given. insertRow(),
        // recordName() and the warnings then work as when the text is read whole.
        m_section = r.section;
        m_recordNo = r.recordNo;
        m_row = std::move(r.row);
        m_set.assign(m_row.size(), true);
        m_recordMark = r.mark;
        insertRow();
    }

    // After the last event: the counters, then a check that the text was complete.
    void finish(const YAML::Mark& end)
    {
        // Unless the records came through store(), the text must have reached the end of its top
        // mapping. No document at all gets the empty-text sentence.
        if (m_state != State::Done && !m_stored)
            throw Refusal{m_documents == 0 ? QStringLiteral("The text is empty; an adventure text begins with \"%1: %2\".")
                                                 .arg(QLatin1String(FormatKey), QLatin1String(FormatVersion))
                                           : QStringLiteral("The text ends early."),
                          end};
        // A text read in pieces was checked in readInPieces() before any record was stored.
        if (!m_stored)
            checkComplete(m_handWritten, m_countsSeen, m_declared, m_seen, m_read, end);
        applyCounters(m_counters);
    }

    void applyCounters(const QList<QPair<QString, qint64>>& counters)
    {
        // The UPDATE reports the rows changed. When no row of sqlite_sequence names the table, it
        // is inserted: Events 40 with no row adds (Events, 40).
        for (const auto& [table, seq] : counters) {
            if (m_cn->Execute(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"), {seq, table}) == 0)
                m_cn->Execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, seq});
        }
    }
    // The records of the pieces have been stored through store(): finish() checks no state.
    void storedAll() { m_stored = true; }

    void OnDocumentStart(const YAML::Mark& mark) override
    {
        // The count goes up first, so the second document's start is refused.
        if (m_documents++ > 0)
            throw Refusal{QStringLiteral("An adventure text holds one document only."), mark};
    }
    void OnDocumentEnd() override {}

    // An empty section value means a section with no records. An empty field value is Null, though
    // counted as given, so endRecord() says "must have a value" and not "missing".
    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override
    {
        refuseAnchor(mark, anchor);
        switch (m_state) {
        case State::SectionValue:
            // A section with nothing under it has no records.
            m_state = State::TopKey;
            return;
        case State::FieldValue:
            m_row[m_field] = Value();
            m_set[m_field] = true;
            m_state = State::FieldKey;
            return;
        default:
            unexpected(mark, "An empty value");
        }
    }

    void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override
    {
        throw Refusal{QStringLiteral("An adventure text uses no aliases (*name)."), mark};
    }

    // A scalar means something only by the state it arrives in. In a piece, a quoted value is
    // first checked for staying on its line.
    void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor, const std::string& value) override
    {
        refuseAnchor(mark, anchor);
        if (m_piece)
            checkQuotedLine(mark);
        switch (m_state) {
        case State::TopKey:
            topKey(mark, value);
            return;
        case State::FormatValue:
            // The version must be exactly the text "1".
            if (value != FormatVersion)
                throw Refusal{QStringLiteral("Version %1 of the adventure text is not known; this program reads version %2.")
                                  .arg(shortened(value), QLatin1String(FormatVersion)),
                              mark};
            m_state = State::TopKey;
            return;
        case State::FieldKey:
            fieldKey(mark, value);
            return;
        case State::FieldValue:
            fieldValue(mark, tag, value);
            m_state = State::FieldKey;
            return;
        case State::CounterKey:
            counterKey(mark, value);
            return;
        case State::CounterValue:
            // A counter takes 0 to the 32-bit maximum.
            m_counters.back().second = number(mark, value, 0, Int32Max, QStringLiteral("counters, field %1: ").arg(m_counters.back().first));
            m_state = State::CounterKey;
            return;
        case State::HandWrittenValue:
            // Only yes, true, no and false are taken, as written.
            if (value == "yes" || value == "true")
                m_handWritten = true;
            else if (value != "no" && value != "false")
                throw Refusal{QStringLiteral("hand-written: \"%1\" is not yes or no.").arg(shortened(value)), mark};
            m_state = State::TopKey;
            return;
        case State::CountKey:
            countKey(mark, value);
            return;
        case State::CountValue:
            // A record count takes 0 to the 64-bit maximum.
            m_declared.back().count = number(mark, value, 0, Int64Max,
                                             QStringLiteral("record-counts, field %1: ").arg(QString::fromLatin1(m_declared.back().section->name)));
            m_state = State::CountKey;
            return;
        default:
            unexpected(mark, "A single value");
        }
    }

    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, YAML::EmitterStyle::value style) override
    {
        refuseAnchor(mark, anchor);
        // In a piece, brackets are trusted only as the exact "[]"; any other marks the piece as
        // doubtful.
        if (m_piece && style == YAML::EmitterStyle::Flow)
            checkEmptyBrackets(mark, "[]");
        // A list stands only as the value of a table's section; counters and record-counts take
        // mappings.
        if (m_state != State::SectionValue || !m_section)
            unexpected(mark, "A list");
        m_state = State::Records;
        // Records are numbered on from those before the piece, and the offset is used once: a
        // later list starts from 0.
        m_recordNo = std::exchange(m_startAt, 0);
    }
    void OnSequenceEnd() override { m_state = State::TopKey; }

    // The first mapping is the text's top. A mapping as a section's value is counters or
    // record-counts, as topKey() set m_inCounts. A mapping in a list of records is a record.
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, YAML::EmitterStyle::value style) override
    {
        refuseAnchor(mark, anchor);
        if (m_piece && style == YAML::EmitterStyle::Flow)
            checkEmptyBrackets(mark, "{}");
        switch (m_state) {
        case State::Top:
            m_state = State::TopKey;
            return;
        case State::SectionValue:
            if (m_section)
                unexpected(mark, "A mapping");
            m_state = m_inCounts ? State::CountKey : State::CounterKey;
            return;
        case State::Records:
            startRecord(mark);
            return;
        default:
            unexpected(mark, "A mapping");
        }
    }
    // The top mapping's end finishes the text only when the format line was seen. A record's end
    // checks and stores it.
    void OnMapEnd() override
    {
        switch (m_state) {
        case State::TopKey:
            if (!m_formatSeen)
                throw Refusal{notATextWhy(), m_recordMark};
            m_state = State::Done;
            return;
        case State::FieldKey:
            endRecord();
            m_state = State::Records;
            return;
        case State::CounterKey:
        case State::CountKey:
            m_state = State::TopKey;
            return;
        default:
            return;
        }
    }

private:
    enum class State {
        Top,
        TopKey,
        FormatValue,
        HandWrittenValue,
        SectionValue,
        Records,
        FieldKey,
        FieldValue,
        CounterKey,
        CounterValue,
        CountKey,
        CountValue,
        Done
    };

    // Refuses any anchor.
    static void refuseAnchor(const YAML::Mark& mark, YAML::anchor_t anchor)
    {
        // The export writes none, and what an anchor is for, an alias, is refused.
        if (anchor != YAML::NullAnchor)
            throw Refusal{QStringLiteral("An adventure text uses no anchors (&name)."), mark};
    }

    static QString notATextWhy()
    {
        return QStringLiteral("This is not an adventure text; its first line must be \"%1: %2\".")
            .arg(QLatin1String(FormatKey), QLatin1String(FormatVersion));
    }

    // The reason is prefixed by the record being read, or else by the section, so the author sees
    // where in the adventure it was.
    [[noreturn]] void unexpected(const YAML::Mark& mark, const char* what) const
    {
        QString where;
        if (m_state == State::FieldValue || m_state == State::FieldKey)
            where = recordName() + QStringLiteral(": ");
        else if (m_section)
            where = QString::fromLatin1(m_section->name) + QStringLiteral(": ");
        throw Refusal{where + QStringLiteral("%1 is not expected here.").arg(QLatin1String(what)), mark};
    }

    // For example "objects, record 3 (obj_id 7)". The first field is shown only when it was given
    // a value.
    QString recordName() const
    {
        QString name = QStringLiteral("%1, record %2").arg(QString::fromLatin1(m_section->name)).arg(m_recordNo);
        if (!m_section->fields.isEmpty() && m_set[0] && m_row[0].kind != Value::Null)
            name += QStringLiteral(" (%1 %2)").arg(m_section->fields[0].name,
                                                   m_row[0].kind == Value::Integer ? QString::number(m_row[0].n)
                                                                                   : shortened(m_row[0].text));
        return name;
    }

    QString fieldName(int field) const
    {
        return recordName() + QStringLiteral(", field %1: ").arg(m_section->fields[field].name);
    }

    // The first key must be the format key. hand-written stands only right after it, read by the
    // same reader, before any section. record-counts ends the text, and no section may appear
    // twice. Counters and record-counts are sections without a table; every other key must name a
    // table's section.
    void topKey(const YAML::Mark& mark, const std::string& key)
    {
        if (!m_formatSeen) {
            if (key != FormatKey)
                throw Refusal{notATextWhy(), mark};
            m_formatSeen = true;
            m_formatHere = true;
            m_state = State::FormatValue;
            return;
        }
        const QByteArray name = QByteArray::fromStdString(key);
        if (name == HandWrittenName) {
            // At the top, where an author opening the text sees it.
            if (!m_formatHere || !m_seen.isEmpty())
                throw Refusal{QStringLiteral("hand-written stands right after the first line."), mark};
            m_seen << name;
            m_state = State::HandWrittenValue;
            return;
        }
        if (m_countsSeen)
            throw Refusal{QStringLiteral("%1 comes after record-counts, which ends the text.").arg(shortened(key)), mark};
        if (m_seen.contains(name))
            throw Refusal{QStringLiteral("The section %1 appears twice.").arg(shortened(key)), mark};
        m_seen << name;
        m_section = nullptr;
        m_inCounts = false;
        if (name == CountersName) {
            m_state = State::SectionValue;
            return;
        }
        if (name == RecordCountsName) {
            m_countsSeen = true;
            m_inCounts = true;
            m_state = State::SectionValue;
            return;
        }
        for (const Section& s : sections())
            if (s.name == name)
                m_section = &s;
        if (!m_section)
            throw Refusal{QStringLiteral("There is no section %1 in an adventure text.").arg(shortened(key)), mark};
        m_state = State::SectionValue;
    }

    // Records are numbered from 1 within their section (on from `before` in a piece). Each starts
    // with every field Null and none given.
    void startRecord(const YAML::Mark& mark)
    {
        ++m_recordNo;
        m_recordMark = mark;
        const qsizetype n = m_section->fields.size();
        m_row.assign(size_t(n), Value());
        m_set.assign(size_t(n), false);
        m_state = State::FieldKey;
    }

    // Field names are matched exactly, by a search over the section's fields; a second key for the
    // same field is refused.
    void fieldKey(const YAML::Mark& mark, const std::string& key)
    {
        const QString name = QString::fromStdString(key);
        for (int i = 0; i < m_section->fields.size(); ++i) {
            if (m_section->fields[i].name == name) {
                if (m_set[size_t(i)])
                    throw Refusal{fieldName(i) + QStringLiteral("the field appears twice."), mark};
                m_field = size_t(i);
                m_state = State::FieldValue;
                return;
            }
        }
        throw Refusal{recordName() + QStringLiteral(": there is no field %1 in %2.").arg(shortened(key), QString::fromLatin1(m_section->name)),
                      mark};
    }

    // One leading + is allowed. The whole value must be read and begin with a digit or a -. So
    // "0x10" (only "0" read) and "+-5" are not whole numbers, while "99999999999999999999" is
    // reported as out of range, not as text.
    static qint64 number(const YAML::Mark& mark, const std::string& value, qint64 min, qint64 max, const QString& where)
    {
        const char* first = value.data();
        const char* last = first + value.size();
        if (first != last && *first == '+')
            ++first;
        qint64 n = 0;
        const auto [end, ec] = std::from_chars(first, last, n);
        const bool digits = first != last && end == last && (*first == '-' || (*first >= '0' && *first <= '9'));
        if (!digits || (ec != std::errc() && ec != std::errc::result_out_of_range))
            throw Refusal{where + QStringLiteral("\"%1\" is not a whole number.").arg(shortened(value)), mark};
        if (ec == std::errc::result_out_of_range || n < min || n > max)
            throw Refusal{where + QStringLiteral("%1 is out of range; the field holds %2 to %3.")
                                      .arg(shortened(value))
                                      .arg(min)
                                      .arg(max),
                          mark};
        return n;
    }

    // The tags taken are none, "?", "!", the standard string tag and !crlf; any other is refused.
    // An integer field reads its value as a number within its range and takes no !crlf. A text
    // field keeps the parser's UTF-8.
    void fieldValue(const YAML::Mark& mark, const std::string& tag, const std::string& value)
    {
        const int i = int(m_field);
        const Field& f = m_section->fields[i];
        const bool crlf = tag == "!crlf";
        if (!crlf && tag != "?" && tag != "!" && !tag.empty() && tag != "tag:yaml.org,2002:str")
            throw Refusal{fieldName(i) + QStringLiteral("the tag %1 is not known.").arg(shortened(tag)), mark};
        m_set[m_field] = true;
        if (f.integer) {
            if (crlf)
                throw Refusal{fieldName(i) + QStringLiteral("a number takes no !crlf."), mark};
            m_row[m_field] = {Value::Integer, number(mark, value, f.min, f.max, fieldName(i)), {}};
            return;
        }
        Value& v = m_row[m_field];
        v.kind = Value::Text;
        v.text = value;
        // !crlf puts a CR before each LF: "a\nb" is stored as "a\r\nb". The length below counts
        // those CRs.
        if (crlf) {
            std::string lines;
            lines.reserve(value.size() + value.size() / 16);
            for (const char c : value) {
                if (c == '\n')
                    lines += '\r';
                lines += c;
            }
            v.text = std::move(lines);
        }
        const std::string& text = v.text;
        if (f.maxLength >= 0) {
            const qsizetype length = codePointLength(text);
            if (length > f.maxLength)
                throw Refusal{fieldName(i) + QStringLiteral("the text is %1 characters long; the field holds at most %2.")
                                                 .arg(length)
                                                 .arg(f.maxLength),
                              mark};
        }
        if (f.nonEmpty && text.empty())
            throw Refusal{fieldName(i) + QStringLiteral("the field takes no empty text; write ~ for none."), mark};
        // The choices are compared in exact case.
        if (!f.oneOf.isEmpty() && !f.oneOf.contains(QString::fromStdString(text)))
            throw Refusal{fieldName(i) + QStringLiteral("\"%1\" is not one of %2.")
                                             .arg(shortened(text), f.oneOf.join(QStringLiteral(", "))),
                          mark};
    }

    // piecesOf() cut the text at line starts without reading quotes, so a quoted value running
    // past its line may have been cut inside. Such a value marks the piece as doubtful, and the
    // whole text is then read. Tags before the value are skipped first.
    void checkQuotedLine(const YAML::Mark& mark)
    {
        const QByteArray& t = *m_piece;
        qsizetype i = mark.pos;
        while (i < t.size() && t[i] == '!') { // a tag before the value
            while (i < t.size() && t[i] != ' ' && t[i] != '\n')
                ++i;
            while (i < t.size() && t[i] == ' ')
                ++i;
        }
        if (i >= t.size() || (t[i] != '"' && t[i] != '\''))
            return;
        const char quote = t[i];
        for (++i; i < t.size(); ++i) {
            if (t[i] == '\n')
                break;
            if (quote == '"' && t[i] == '\\') {
                ++i;
                continue;
            }
            if (t[i] == quote) {
                if (quote == '\'' && i + 1 < t.size() && t[i + 1] == '\'') {
                    ++i;
                    continue;
                }
                return;
            }
        }
        m_doubtful = true;
    }

    // Only an exact "[]" or "{}" at the mark is trusted; any other flow list or mapping marks the
    // piece as doubtful.
    void checkEmptyBrackets(const YAML::Mark& mark, const char* pair)
    {
        const QByteArray& t = *m_piece;
        if (mark.pos < 0 || mark.pos + 1 >= t.size() || t[mark.pos] != pair[0] || t[mark.pos + 1] != pair[1])
            m_doubtful = true;
    }

    // A notNull field that is Null is refused, the sentence telling ~ from a missing key. The
    // record is then counted for its section, and kept by a piece's reader or inserted by a whole
    // reader.
    void endRecord()
    {
        for (int i = 0; i < m_section->fields.size(); ++i)
            if (m_section->fields[i].notNull && m_row[size_t(i)].kind == Value::Null)
                throw Refusal{fieldName(i) + (m_set[size_t(i)] ? QStringLiteral("the field must have a value.")
                                                               : QStringLiteral("the field is missing.")),
                              m_recordMark};
        ++m_read[size_t(m_section - sections().constData())];
        if (m_piece) {
            m_kept.push_back({m_section, m_recordNo, std::move(m_row), m_recordMark});
            return;
        }
        insertRow();
    }

    // The walkthrough tables are made the first time one of their records is stored. Each
    // section's insert is prepared once and reused, its values bound by position. SQLITE_STATIC
    // suits them, since m_row outlives the step and the bindings are cleared after it. A failed
    // step becomes a Refusal naming the record.
    void insertRow()
    {
        const bool walkthroughs = m_section->presence == Presence::WhenStored;
        if (walkthroughs && !m_walkthroughTables) {
            Walkthrough::Store::ensureTables(*m_cn);
            m_walkthroughTables = true;
        }
        // Each row straight to SQLite, its texts bound as the UTF-8 the parser gave.
        sqlite3* db = static_cast<sqlite3*>(m_cn->sqliteHandle());
        sqlite3_stmt*& insert = m_inserts[size_t(m_section - sections().constData())];
        if (!insert && sqlite3_prepare_v2(db, m_section->insertSql.toUtf8().constData(), -1, &insert, nullptr) != SQLITE_OK)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_errcode(db) & 0xff);
        for (size_t i = 0; i < m_row.size(); ++i) {
            const Value& v = m_row[i];
            const int at = int(i) + 1;
            if (v.kind == Value::Integer)
                sqlite3_bind_int64(insert, at, v.n);
            else if (v.kind == Value::Text)
                sqlite3_bind_text(insert, at, v.text.data(), int(v.text.size()), SQLITE_STATIC);
            else
                sqlite3_bind_null(insert, at);
        }
        const int rc = sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
        if (rc != SQLITE_DONE)
            throw Refusal{recordName() + QStringLiteral(": the record cannot be stored (%1).").arg(QString::fromUtf8(sqlite3_errmsg(db))),
                          m_recordMark};
        ++m_records;
        warnOfEngineLimits();
    }

    // The values the story engine cannot load, each kind once: stored as written, they show
    // an error box when the player loads the adventure.
    void warnOfEngineLimits()
    {
        // Each table and kind is warned of once, under a key such as Objects/obj_desc; the record
        // is stored whatever is warned.
        const QString& table = m_section->table;
        const auto warn = [&](const QString& kind, const QString& what) {
            const QString key = table + u'/' + kind;
            if (m_warned.contains(key))
                return;
            m_warned << key;
            m_warnings << what;
        };
        const auto at = [&](const char* name) -> int {
            for (int i = 0; i < m_section->fields.size(); ++i)
                if (m_section->fields[i].name == QLatin1String(name))
                    return i;
            return -1;
        };
        const auto needed = [&](std::initializer_list<const char*> names) {
            for (const char* name : names) {
                const int i = at(name);
                if (i < 0 || m_row[size_t(i)].kind != Value::Null)
                    continue;
                warn(QLatin1String(name),
                     fieldName(i)
                         + (m_set[size_t(i)] ? QStringLiteral("the field holds no value (~)") : QStringLiteral("the field is missing, so it holds no value (~)"))
                         + QStringLiteral("; it and any like it are imported, but the player shows \"Invalid use of Null\" "
                                          "as it loads the adventure."));
            }
        };
        const auto inRange = [&](const char* name, qint64 low, qint64 high, const QString& holds, const QString& does) {
            const int i = at(name);
            if (i < 0 || m_row[size_t(i)].kind != Value::Integer)
                return;
            const qint64 v = m_row[size_t(i)].n;
            if (v >= low && v <= high)
                return;
            warn(QLatin1String(name), fieldName(i)
                                          + QStringLiteral("%1 is past what the story engine holds (%2); it and any like it are "
                                                           "imported, but the player %3.")
                                                .arg(v)
                                                .arg(holds, does));
        };
        // Warns when the record's number in its section passes `most`.
        const auto rows = [&](int most, const QString& holds, const QString& does) {
            if (m_recordNo <= most)
                return;
            warn(QStringLiteral("rows"), recordName()
                                             + QStringLiteral(" is past what the story engine holds (%1); it and any after it are "
                                                              "imported, but the player %2.")
                                                   .arg(holds, does));
        };
        const QString numbers = QStringLiteral("numbers 0 to %1").arg(EngineLimits::HighestNumber);
        const QString outOfRange = QStringLiteral("shows \"Subscript out of range\" as it loads the adventure and leaves the record out");
        const QString leftOut = QStringLiteral("does not read them");
        // Only the first settings record is checked for the two values the player needs.
        if (table == QLatin1String("Sys")) {
            if (m_recordNo == 1)
                needed({"sys_objcarried", "sys_startlocation"});
        } else if (table == QLatin1String("Locations")) {
            inRange("loc_id", 0, EngineLimits::HighestNumber, numbers, outOfRange);
        } else if (table == QLatin1String("Objects")) {
            inRange("obj_id", 0, EngineLimits::HighestNumber, numbers, outOfRange);
            needed({"obj_desc", "obj_startloc"});
            rows(EngineLimits::Records, QStringLiteral("%1 objects").arg(EngineLimits::Records), leftOut);
        } else if (table == QLatin1String("Messages")) {
            inRange("msg_id", 0, EngineLimits::HighestNumber, numbers, outOfRange);
            needed({"msg_text"});
        } else if (table == QLatin1String("SysMsg")) {
            inRange("sys_id", 0, EngineLimits::HighestNumber, numbers, outOfRange);
            needed({"sys_msg"});
            rows(EngineLimits::Records, QStringLiteral("%1 system messages").arg(EngineLimits::Records), leftOut);
        } else if (table == QLatin1String("Words")) {
            rows(EngineLimits::Records, QStringLiteral("%1 words").arg(EngineLimits::Records), leftOut);
        } else if (table == QLatin1String("Events")) {
            // The word numbers are checked against the 16-bit signed range.
            const QString words = QStringLiteral("word numbers -32768 to 32767");
            const QString overflow = QStringLiteral("shows \"Overflow\" as it loads the adventure");
            inRange("evt_word1no", -32768, 32767, words, overflow);
            inRange("evt_word2no", -32768, 32767, words, overflow);
            needed({"evt_word1no", "evt_word2no", "evt_action"});
            rows(EngineLimits::Entries, QStringLiteral("%1 events").arg(EngineLimits::Entries),
                 QStringLiteral("shows \"Subscript out of range\" as it loads the adventure"));
        } else if (table == QLatin1String("Status")) {
            needed({"evt_action"});
            rows(EngineLimits::Entries, QStringLiteral("%1 status entries").arg(EngineLimits::Entries),
                 QStringLiteral("shows \"Subscript out of range\" as it loads the adventure"));
        }
    }

    // A count's key must name a table's section, once; its value follows in CountValue.
    void countKey(const YAML::Mark& mark, const std::string& key)
    {
        const Section* section = sectionNamed(QByteArray::fromStdString(key));
        if (!section)
            throw Refusal{QStringLiteral("record-counts: there is no section %1 in an adventure text.").arg(shortened(key)), mark};
        for (const DeclaredCount& c : m_declared)
            if (c.section == section)
                throw Refusal{QStringLiteral("record-counts: %1 appears twice.").arg(shortened(key)), mark};
        m_declared.append({section, 0, mark});
        m_state = State::CountValue;
    }

    // Only the counter tables are taken, each once; its value follows in CounterValue.
    void counterKey(const YAML::Mark& mark, const std::string& key)
    {
        const QString name = QString::fromStdString(key);
        if (!counterTables().contains(name))
            throw Refusal{QStringLiteral("counters: there is no counter %1; the counters are %2.")
                              .arg(shortened(key), counterTables().join(QStringLiteral(", "))),
                          mark};
        for (const auto& c : m_counters)
            if (c.first == name)
                throw Refusal{QStringLiteral("counters: %1 appears twice.").arg(name), mark};
        m_counters.append({name, 0});
        m_state = State::CounterValue;
    }

    Connection* m_cn = nullptr;
    // Set only for a reader of a piece; null when the reader writes to the database.
    const QByteArray* m_piece = nullptr;
    // The piece goes on with a section's records; such a piece ends after its list, in TopKey.
    bool m_goesOn = false;
    int m_startAt = 0;
    // Set when the piece holds a value that may read otherwise in the whole text.
    bool m_doubtful = false;
    bool m_stored = false;
    std::vector<Record> m_kept;
    State m_state = State::Top;
    int m_documents = 0;
    bool m_formatSeen = false;
    bool m_walkthroughTables = false;
    QList<QByteArray> m_seen;
    const Section* m_section = nullptr;
    int m_recordNo = 0;
    YAML::Mark m_recordMark;
    std::vector<Value> m_row;
    // Which fields the text gave, so a ~ and a missing key are told apart in refusals and
    // warnings.
    std::vector<bool> m_set;
    size_t m_field = 0;
    // One prepared insert for each section, by its place in sections().
    std::vector<sqlite3_stmt*> m_inserts = std::vector<sqlite3_stmt*>(size_t(sections().size()), nullptr);
    QList<QPair<QString, qint64>> m_counters;
    qint64 m_records = 0;
    bool m_formatHere = false; // this reader read the first line
    bool m_handWritten = false;
    bool m_countsSeen = false;
    bool m_inCounts = false;
    QList<DeclaredCount> m_declared;
    // Records read of each section, by its place in sections(), for checkComplete().
    std::vector<qint64> m_read = std::vector<qint64>(size_t(sections().size()), 0);
    QStringList m_warnings;
    // The table/kind keys already warned of.
    QStringList m_warned;
};

// Reads a byte array as a stream without copying it.
class ArrayBuffer : public std::streambuf {
public:
    // Only the get area is set, so the bytes are read in place and never written; they must
    // outlive the stream.
    explicit ArrayBuffer(const QByteArray& bytes)
    {
        char* begin = const_cast<char*>(bytes.constData());
        setg(begin, begin, begin + bytes.size());
    }
};

// ---- Reading a large text in pieces ------------------------------------------------------
//
// The parser's cost is mostly per value, so a large text is read in pieces on several threads
// and written in one pass afterwards. A piece begins at a section's key or at a record of a
// section written as the export writes it ("  - " under the key, fields below), where no value
// can go on from the line before; a piece whose values might (a quoted text past its line,
// brackets) or any piece that does not read cleanly sends the whole text to the reader of
// the whole, whose answer, and whose refusal, are the ones that count.

constexpr qsizetype PieceMinimum = qsizetype(1) << 17;

// begin and end are byte offsets in the text. line is the zero-based line the piece begins on,
// added to the marks of its records and counts.
struct Piece {
    qsizetype begin = 0;
    qsizetype end = 0;
    int line = 0;
    const Section* section = nullptr; // the section the piece goes on with, if any
    int before = 0;                   // its records before the piece
};

// Cuts the text only at lines whose meaning cannot depend on the line before: a section's key at
// column 0, or a record's "  - " under a section whose records start that way. A line that starts
// otherwise, save a comment, blank or indented line, gives up, and so does a key that is not name:
// followed by a space or the line's end. Below 2 × PieceMinimum, or with fewer than 2 threads,
// there are no pieces. An 8 MiB text on 8 threads aims at 1 MiB pieces.
std::vector<Piece> piecesOf(const QByteArray& text, int wanted)
{
    if (wanted < 2 || text.size() < 2 * PieceMinimum)
        return {};
    const qsizetype target = qMax(PieceMinimum, text.size() / wanted);
    std::vector<Piece> out;
    Piece current;
    const Section* section = nullptr;
    bool firstRecordNext = false;
    bool laidOut = false; // the section's records stand as the export writes them
    int records = 0;
    int line = 0;
    for (qsizetype pos = 0; pos < text.size(); ++line) {
        qsizetype eol = text.indexOf('\n', pos);
        if (eol < 0)
            eol = text.size();
        const char c = text[pos];
        bool cut = false;
        const Section* goesOn = nullptr;
        if (c >= 'a' && c <= 'z') {
            qsizetype colon = pos;
            while (colon < eol && ((text[colon] >= 'a' && text[colon] <= 'z') || text[colon] == '-'))
                ++colon;
            if (colon >= eol || text[colon] != ':' || (colon + 1 < eol && text[colon + 1] != ' '))
                return {};
            section = sectionNamed(text.mid(pos, colon - pos));
            firstRecordNext = section != nullptr;
            laidOut = false;
            records = 0;
            // A piece that goes on with a section's records ends with them.
            cut = pos - current.begin >= target || current.section;
        } else if (c == '#' || c == '\n' || (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')) {
            // a comment or an empty line
        } else if (c != ' ') {
            return {};
        } else if (section && eol - pos >= 4 && std::memcmp(text.constData() + pos, "  - ", 4) == 0) {
            // Whether the section's records are laid out as the export writes them is decided by
            // the line right after its key.
            if (firstRecordNext)
                laidOut = true;
            firstRecordNext = false;
            // A cut inside a section never comes before its first record. The new piece starts
            // with this record, `before` holding the records ahead of it: cut at the 501st, before
            // is 500.
            if (laidOut && records > 0 && pos - current.begin >= target) {
                cut = true;
                goesOn = section;
            }
            ++records;
        } else {
            firstRecordNext = false;
        }
        if (cut) {
            current.end = pos;
            out.push_back(current);
            current = {pos, 0, line, goesOn, goesOn ? records - 1 : 0};
        }
        pos = eol + 1;
    }
    current.end = text.size();
    out.push_back(current);
    // A text that gave only one piece is read whole.
    if (out.size() < 2)
        return {};
    return out;
}

struct PieceRead {
    std::unique_ptr<Reader> reader;
    bool clean = false;
};

// The piece is a view of the text, not a copy. Any exception, a Refusal or a parser error alike,
// only marks the piece as unclean; the whole text then gives the answer.
PieceRead readPiece(const QByteArray& text, const Piece& piece, bool first)
{
    PieceRead result;
    const QByteArray bytes = QByteArray::fromRawData(text.constData() + piece.begin, piece.end - piece.begin);
    result.reader = std::make_unique<Reader>(bytes, first, piece.section, piece.before);
    try {
        ArrayBuffer buffer(bytes);
        std::istream in(&buffer);
        YAML::Parser parser(in);
        while (parser.HandleNextDocument(*result.reader)) {
        }
        // Clean means every value held as the whole text reads it, and the piece ended where a
        // piece may end.
        result.clean = result.reader->pieceHolds() && result.reader->pieceEnded();
    } catch (...) {
        // Read whole, the text gives its own answer.
        result.clean = false;
    }
    return result;
}

// Reads the text in pieces and writes its records; false (nothing decided) when it must be
// read whole. A refusal of a record by the database is thrown as when read whole.
bool readInPieces(Connection& cn, const QByteArray& text, qint64& records, QStringList& warnings)
{
    // From 1 to 8 pieces are aimed at, by the threads the machine offers.
    const std::vector<Piece> pieces = piecesOf(text, qBound(1, QThread::idealThreadCount(), 8));
    if (pieces.empty())
        return false;
    std::vector<PieceRead> reads(pieces.size());
    {
        std::vector<std::thread> threads;
        // Pieces after the first run on threads of their own while this thread reads the first.
        // All are joined before any result is looked at.
        for (size_t i = 1; i < pieces.size(); ++i)
            threads.emplace_back([&, i] { reads[i] = readPiece(text, pieces[i], false); });
        reads[0] = readPiece(text, pieces[0], true);
        for (std::thread& t : threads)
            t.join();
    }
    QList<QByteArray> seen;
    bool handWritten = false;
    bool countsSeen = false;
    QList<DeclaredCount> declared;
    std::vector<qint64> read(size_t(sections().size()), 0);
    // Every piece must be clean. No section may open in two pieces, the continued section's first
    // entry aside. Only the last piece may hold record-counts. The counts' marks are moved by the
    // piece's line and byte offset. Each false here comes before anything is written.
    for (size_t i = 0; i < reads.size(); ++i) {
        if (!reads[i].clean)
            return false;
        const Reader& piece = *reads[i].reader;
        const QList<QByteArray>& opened = piece.sectionsSeen();
        for (qsizetype k = pieces[i].section ? 1 : 0; k < opened.size(); ++k) {
            if (seen.contains(opened[k]))
                return false;
            seen << opened[k];
        }
        // The record counts end the text: only the last piece may hold them.
        if (piece.countsSeen() && i + 1 < reads.size())
            return false;
        handWritten = handWritten || piece.handWritten();
        countsSeen = countsSeen || piece.countsSeen();
        for (DeclaredCount c : piece.declaredCounts()) {
            c.mark.line += pieces[i].line;
            c.mark.pos += int(pieces[i].begin);
            declared << c;
        }
        for (size_t k = 0; k < read.size(); ++k)
            read[k] += piece.recordsRead()[k];
    }
    YAML::Mark end;
    end.line = int(text.count('\n'));
    end.column = 0;
    // The whole text is checked for completeness before a single record is stored.
    checkComplete(handWritten, countsSeen, declared, seen, read, end);
    // One writer stores the kept records in piece order, which is the order of the text, so the
    // rows go in as a whole read would insert them.
    Reader writer(cn);
    QList<QPair<QString, qint64>> counters;
    for (size_t i = 0; i < reads.size(); ++i) {
        for (Record& r : reads[i].reader->kept()) {
            r.mark.line += pieces[i].line;
            r.mark.pos += int(pieces[i].begin);
            writer.store(r);
        }
        counters += reads[i].reader->counters();
    }
    writer.applyCounters(counters);
    records = writer.records();
    warnings = writer.takeWarnings();
    return true;
}

// A name beside `target` that nothing stands at, for building the new adventure in.
QString spareBeside(const QString& target)
{
    // The name is hidden and holds eight random hex digits: for a.db, something like
    // .a.db.0000beef.part. It gives up after 16 names that are all taken.
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = folder.filePath(QStringLiteral(".%1.%2.part")
                                                 .arg(info.fileName())
                                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (!AdventureFile::exists(name))
            return name;
    }
    return {};
}

// Reads the whole input into `text`; false, having stopped, once it holds more than a text may.
bool readAtMost(QIODevice& input, QByteArray& text, qsizetype largest = MaxTextSize)
{
    // Reads in chunks of 1 MiB. True only when the whole input held at most `largest` bytes; it
    // stops as soon as more than that has been read.
    text.clear();
    constexpr qsizetype Chunk = qsizetype(1) << 20;
    for (;;) {
        const qsizetype had = text.size();
        if (had > largest)
            return false;
        if (text.capacity() < had + Chunk)
            text.reserve(qMax(text.capacity() * 2, had + Chunk));
        text.resize(had + Chunk);
        const qint64 got = input.read(text.data() + had, Chunk);
        text.resize(had + qMax<qint64>(got, 0));
        if (got <= 0) // the end, or an error, which leaves a text the reader refuses as cut off
            return true;
    }
}

ImportReport refused(const QString& why, const YAML::Mark& mark)
{
    ImportReport r;
    r.outcome = Outcome::Refused;
    r.problem = why;
    if (mark.line >= 0) {
        r.line = mark.line + 1;
        r.column = mark.column + 1;
    }
    return r;
}

} // namespace

QByteArray formatLine()
{
    // The text's first line without its line break, for example "taleweave-adventure: 1".
    return QByteArray(FormatKey) + ": " + FormatVersion;
}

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
        // The select lists the fields in order, so column i of a row is written under key i.
        DirectRead rows(cn, s.selectSql);
        bool any = false;
        qint64 count = 0;
        while (rows.next()) {
            if (!any)
                out += '\n';
            any = true;
            ++count;
            for (int i = 0; i < s.fields.size(); ++i) {
                out += s.keys[i];
                writeValue(out, rows.row(), i);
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
    const QFileInfo target(out);
    // The target is compared with the adventure by canonical path, and only when it exists; "-"
    // means standard output.
    if (out != QLatin1String("-") && target.exists() && target.canonicalFilePath() == QFileInfo(cn.path()).canonicalFilePath())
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
    // QSaveFile writes beside the target and replaces it only on commit, so a failed write leaves
    // any earlier file as it was.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw VbError(VbError::PathFileAccessError, QStringLiteral("Path/File access error: the text could not be written to %1 (%2).")
                                                        .arg(QDir::toNativeSeparators(out), file.errorString()));
}

// The checks run in order: the target's existence, the size, a UTF-8 byte order mark, the
// encoding, the bracket shape, then whether the target is a folder. The adventure is then built at
// a spare name beside the target through fill, and renamed over the target only when everything
// was stored.
ImportReport importText(const QByteArray& source, const QString& file, bool replace)
{
    if (!replace && AdventureFile::exists(file)) {
        ImportReport r;
        r.outcome = Outcome::Exists;
        r.problem = QStringLiteral("%1 already exists.").arg(QDir::toNativeSeparators(file));
        return r;
    }
    if (source.size() > MaxTextSize)
        return refused(QStringLiteral("The text is too large for an adventure."), YAML::Mark::null_mark());
    QByteArray text = source;
    // A leading UTF-8 byte order mark is dropped before anything else reads the text.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    if (!QUtf8StringView(text).isValidUtf8()) {
        const qsizetype at = firstNonUtf8(text);
        // The refusal points at the first byte that is not UTF-8.
        return refused(QStringLiteral("The text is not UTF-8."), markAt(text, at < 0 ? 0 : at));
    }
    if (const std::optional<Refusal> shape = checkShape(text))
        return refused(shape->why, shape->mark);
    if (QFileInfo(file).isDir()) {
        ImportReport r;
        r.problem = QStringLiteral("%1 is a folder.").arg(QDir::toNativeSeparators(file));
        return r;
    }
    // What a killed import-text of this file left beside it goes first; a live one's spare is
    // held, and stays.
    const QFileInfo target(file);
    // The spare names left by a killed import of this target are swept. The target's name is made
    // literal in the pattern, so its own characters match only themselves.
    SpareFiles::sweep(target.absolutePath(),
                      {QLatin1Char('.') + SpareFiles::literal(target.fileName()) + QStringLiteral(".*.part")});
    const QString spare = spareBeside(file);
    if (spare.isEmpty()) {
        ImportReport r;
        r.problem = QStringLiteral("No new file can be made beside %1.").arg(QDir::toNativeSeparators(file));
        return r;
    }

    std::optional<ImportReport> refusal;
    qint64 records = 0;
    QStringList warnings;
    // Running out of memory ends the import as Failed, not as Refused.
    const auto outOfMemory = [&] {
        refusal = refused(QStringLiteral("There is not enough memory to read the text; nothing was changed."),
                          YAML::Mark::null_mark());
        refusal->outcome = Outcome::Failed;
        return false;
    };
    // Whatever ends the import, the file it was being built in goes.
    const auto removeSpare = [&] {
        try {
            AdventureFile::remove(spare);
        } catch (const VbError&) {
            // It is not presented as an adventure; nothing more can be done.
        }
    };
    SpareFiles::Held held;
    // The spare is held first, so a sweep by another import leaves it alone. The pieces are tried
    // next. When they return false, nothing has been written, so the whole text is read from the
    // start on the same empty adventure.
    const auto fill = [&](Connection& c) {
        QString why;
        held = SpareFiles::hold(spare, &why);
        if (!held.isHeld()) {
            refusal = refused(QStringLiteral("The new adventure could not be built beside its place: %1").arg(why),
                              YAML::Mark::null_mark());
            refusal->outcome = Outcome::Failed;
            return false;
        }
        try {
            // A refusal from the pieces, from checkComplete() or from a stored record, is the
            // import's answer.
            if (readInPieces(c, text, records, warnings))
                return true;
        } catch (const Refusal& r) {
            refusal = refused(r.why, r.mark);
            return false;
        } catch (const VbError& e) {
            refusal = refused(descriptionOf(e), YAML::Mark::null_mark());
            refusal->outcome = Outcome::Failed;
            return false;
        } catch (const std::bad_alloc&) {
            return outOfMemory();
        }
        ArrayBuffer buffer(text);
        std::istream in(&buffer);
        Reader reader(c);
        try {
            YAML::Parser parser(in);
            while (parser.HandleNextDocument(reader)) {
            }
            YAML::Mark end;
            end.line = int(text.count('\n'));
            end.column = 0;
            // The end mark sits on the text's last line, at column 0.
            reader.finish(end);
        } catch (const Refusal& r) {
            refusal = refused(r.why, r.mark);
            return false;
        } catch (const YAML::Exception& e) {
            refusal = refused(QString::fromStdString(e.msg), e.mark);
            return false;
        } catch (const VbError& e) {
            refusal = refused(descriptionOf(e), YAML::Mark::null_mark());
            refusal->outcome = Outcome::Failed;
            return false;
        } catch (const std::bad_alloc&) {
            return outOfMemory();
        }
        records = reader.records();
        warnings = reader.takeWarnings();
        return true;
    };
    ConnectionPtr cn;
    try {
        // The adventure is built at the spare name with fill. A null connection back means it was
        // not built.
        cn = AdventureSchema::createAdventure(spare, fill);
    } catch (const std::bad_alloc&) {
        cn.reset();
        removeSpare();
        outOfMemory();
        return *refusal;
    } catch (...) {
        cn.reset();
        removeSpare();
        throw;
    }
    // The refusal fill left explains the failure; without one, a general sentence is given.
    if (!cn) {
        removeSpare();
        if (refusal)
            return *refusal;
        ImportReport r;
        r.problem = QStringLiteral("The adventure file could not be made.");
        return r;
    }
    // The connection is closed before the file is renamed.
    cn->Close();
    // A replaced adventure's permissions pass to the new file.
    if (QFileInfo::exists(file))
        QFile::setPermissions(spare, QFile::permissions(file));
    std::error_code failed;
    // std::filesystem::rename replaces an existing target.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(spare).toStdString()),
                            std::filesystem::path(QFile::encodeName(file).toStdString()), failed);
    if (failed) {
        AdventureFile::remove(spare);
        ImportReport r;
        r.problem = QStringLiteral("The adventure could not be put in place at %1 (%2).")
                        .arg(QDir::toNativeSeparators(file), QString::fromLocal8Bit(failed.message()));
        return r;
    }
    // The spare's hold ends only once it stands at its place.
    held.release();
    ImportReport r;
    r.outcome = Outcome::Imported;
    r.records = records;
    r.warnings = std::move(warnings);
    return r;
}

ImportReport importTextFile(const QString& in, const QString& file, bool replace)
{
    QByteArray text;
    // Standard input is read, up to the size limit, by importTextFrom().
    if (in == QLatin1String("-")) {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly)) {
            ImportReport r;
            r.problem = QStringLiteral("Standard input cannot be read.");
            return r;
        }
        return importTextFrom(input, file, replace);
    } else {
        const QFileInfo inInfo(in);
        const QFileInfo outInfo(file);
        // Text and adventure are compared by canonical path, only when both exist.
        if (inInfo.exists() && outInfo.exists() && inInfo.canonicalFilePath() == outInfo.canonicalFilePath()) {
            ImportReport r;
            r.outcome = Outcome::Refused;
            r.problem = QStringLiteral("The text and the adventure are the same file.");
            return r;
        }
        QFile input(in);
        if (!input.open(QIODevice::ReadOnly)) {
            ImportReport r;
            r.problem = QStringLiteral("%1 cannot be read (%2).").arg(QDir::toNativeSeparators(in), input.errorString());
            return r;
        }
        // A pipe or a device tells no size; it is read up to the limit only.
        if (input.size() > MaxTextSize || !readAtMost(input, text))
            return refused(QStringLiteral("The text is too large for an adventure."), YAML::Mark::null_mark());
    }
    return importText(text, file, replace);
}

ImportReport importTextFrom(QIODevice& input, const QString& file, bool replace, qsizetype largest)
{
    QByteArray text;
    // A negative `largest` means MaxTextSize.
    if (!readAtMost(input, text, largest < 0 ? MaxTextSize : largest))
        return refused(QStringLiteral("The text is too large for an adventure."), YAML::Mark::null_mark());
    return importText(text, file, replace);
}

QString reportText(const ImportReport& report)
{
    switch (report.outcome) {
    case Outcome::Imported:
        return QStringLiteral("The adventure was made from the text: %1 records.").arg(report.records);
    case Outcome::Exists:
    case Outcome::Failed:
        return report.problem;
    case Outcome::Refused:
        if (report.line > 0)
            return QStringLiteral("Line %1, column %2: %3").arg(report.line).arg(report.column).arg(report.problem);
        return report.problem;
    }
    return report.problem;
}

} // namespace AdventureText
