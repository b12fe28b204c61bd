#include "Authoring/AdventureSearch.h"

#include "Platform/Database/SqliteStatement.h"

#include <QLocale>
#include <QSet>
#include <QVariant>
#include <QStringList>
#include <QStringMatcher>

namespace AdventureSearch {

namespace {

// The characters of context shown on each side of a match.
constexpr qsizetype Around = 30;

struct Table {
    const char* kind;
    const char* table;
    const char* number; // the column that numbers its records; "" for the settings
    QStringList columns;
};

const QList<Table>& tables()
{
    static const QList<Table> list = [] {
        QStringList exits{QStringLiteral("loc_desc")};
        for (int i = 1; i <= 12; ++i)
            exits << QStringLiteral("loc_exit%1").arg(i);
        return QList<Table>{
            {"Locations", "Locations", "loc_id", exits},
            {"Objects", "Objects", "obj_id", {QStringLiteral("obj_desc"), QStringLiteral("obj_name")}},
            {"Messages", "Messages", "msg_id", {QStringLiteral("msg_text")}},
            {"Events", "Events", "evt_id",
             {QStringLiteral("evt_word1"), QStringLiteral("evt_word2"), QStringLiteral("evt_action")}},
            {"Status", "Status", "evt_id", {QStringLiteral("evt_word"), QStringLiteral("evt_action")}},
            {"System Messages", "SysMsg", "sys_id", {QStringLiteral("sys_msg")}},
            {"Vocab", "Words", "wrd_id", {QStringLiteral("wrd_text")}},
            {"Settings", "Sys", "",
             {QStringLiteral("sys_advname"), QStringLiteral("sys_writtenby"), QStringLiteral("sys_defaultfont"),
              QStringLiteral("sys_backcolor"), QStringLiteral("sys_forecolor")}},
        };
    }();
    return list;
}

bool wordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The text around [at, at + length) on one line: line breaks and tabs become blanks.
// `shownAt` is told where the match begins in it.
QString contextOf(const QString& text, qsizetype at, qsizetype length, qsizetype* shownAt)
{
    const qsizetype from = qMax<qsizetype>(0, at - Around);
    const qsizetype to = qMin(text.size(), at + length + Around);
    QString out = text.mid(from, to - from);
    for (QChar& c : out)
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    *shownAt = at - from;
    if (from > 0) {
        out.prepend(QStringLiteral("..."));
        *shownAt += 3;
    }
    if (to < text.size())
        out.append(QStringLiteral("..."));
    return out;
}

// The row's number, rowid and each searched column, of the rows `where` lets through (all
// when it is empty).
QString queryOf(const Table& t, const QString& where = {})
{
    const QString number = QString::fromLatin1(t.number);
    return QStringLiteral("SELECT rowid, %1, %2 FROM %3%4 ORDER BY rowid")
        .arg(number.isEmpty() ? QStringLiteral("NULL") : Connection::quoted(number), t.columns.join(QStringLiteral(", ")),
             Connection::quoted(QString::fromLatin1(t.table)),
             where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
}

// How SQL narrows the rows before they are read: the test it puts to each column lets
// through every text the search itself would match (and some it would not).
struct Narrowing {
    enum Kind { None, Instr, Like } kind = None;
    QByteArray parameter;
    // Bytes that every text the search matches holds (ASCII lower case for Like, which finds
    // them in either case): a row's texts without them are passed over unread.
    QByteArray literal;

    bool mayHold(QByteArrayView utf8) const
    {
        if (literal.isEmpty())
            return true;
        if (kind == Instr)
            return utf8.indexOf(literal) >= 0;
        const char first = literal[0];
        const char firstUpper = char(first >= 'a' && first <= 'z' ? first - 32 : first);
        const qsizetype last = utf8.size() - literal.size();
        for (qsizetype i = 0; i <= last; ++i) {
            if (utf8[i] != first && utf8[i] != firstUpper)
                continue;
            qsizetype j = 1;
            while (j < literal.size() && asciiLower(utf8[i + j]) == literal[j])
                ++j;
            if (j == literal.size())
                return true;
        }
        return false;
    }
    static char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
};

// The non-ASCII characters whose case folds to an ASCII letter (the Kelvin sign folds to k,
// the long s to s): the ASCII letters they stand for, which LIKE alone would not find.
const QSet<char16_t>& foldedIntoAscii()
{
    static const QSet<char16_t> set = [] {
        QSet<char16_t> out;
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            const char32_t folded = QChar::toCaseFolded(c);
            if (folded < 0x80)
                out.insert(char16_t(QChar::toLower(folded)));
        }
        return out;
    }();
    return set;
}

Narrowing narrowingOf(const QString& text, bool matchCase)
{
    // A surrogate (a lone half has no UTF-8 form for SQL to look for) or the replacement
    // character may stand in a text for bytes that are not UTF-8.
    for (QChar c : text)
        if (c.isSurrogate() || c == QChar::ReplacementCharacter)
            return {};
    if (matchCase) {
        const QByteArray utf8 = text.toUtf8(); // UTF-8 holds a text's bytes where UTF-16 holds its units
        return {Narrowing::Instr, utf8, utf8};
    }
    // SQLite's LIKE folds ASCII case only: every other character, and every ASCII letter that
    // another character folds to, matches any character; NUL would end the pattern.
    // The longest run of characters that stand for themselves is what a text must hold.
    QByteArray pattern("%"), run, longest;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0 || u >= 0x80) {
            if (!pattern.endsWith('%'))
                pattern += '%';
            run.clear();
        } else if (foldedIntoAscii().contains(char16_t(QChar::toLower(u)))) {
            pattern += '_';
            run.clear();
        } else {
            if (u == u'%' || u == u'_' || u == u'\\')
                pattern += '\\';
            pattern += char(u);
            run += Narrowing::asciiLower(char(u));
            if (run.size() > longest.size())
                longest = run;
        }
    }
    if (!pattern.endsWith('%'))
        pattern += '%';
    if (pattern == "%")
        return {};
    return {Narrowing::Like, pattern, longest};
}

// The table's columns whose declared type gives them SQLite's text affinity: a number
// written to one is kept as text, the text SQL searches.
QSet<QString> textColumns(Connection& cn, const Table& t)
{
    QSet<QString> out;
    SqliteStatement st(cn, "SELECT lower(name), upper(type) FROM pragma_table_info(?1)");
    const QByteArray table(t.table);
    st.bindText(1, table);
    while (st.step()) {
        const QByteArrayView type = st.text(1);
        if (!type.contains("INT") && (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT")))
            out.insert(QString::fromUtf8(st.text(0)));
    }
    return out;
}

// The table's query, of only the rows where a column may hold the match. A real number in a
// column without text affinity (an old file's) is always let through: the database layer
// shows it with more digits than SQL's text of it.
QString narrowedQueryOf(Connection& cn, const Table& t, Narrowing::Kind kind)
{
    if (kind == Narrowing::None)
        return queryOf(t);
    QStringList tests;
    const QSet<QString> onlyText = textColumns(cn, t);
    for (const QString& c : t.columns) {
        QString test = kind == Narrowing::Instr
            ? QStringLiteral("instr(%1, ?1) > 0").arg(c)
            : QStringLiteral("%1 LIKE ?1 ESCAPE '\\'").arg(c);
        if (!onlyText.contains(c.toLower()))
            test = QStringLiteral("(%1 OR typeof(%2) = 'real')").arg(test, c);
        tests << test;
    }
    return queryOf(t, tests.join(QStringLiteral(" OR ")));
}

// A value as the database layer gives it as a text: a text as SQLite turns it into UTF-16,
// numbers as QVariant writes them.
QString valueOf(const SqliteStatement& st, int column)
{
    switch (st.type(column)) {
    case SqliteStatement::Type::Null:
        return {};
    case SqliteStatement::Type::Integer:
        return QString::number(st.integer(column));
    case SqliteStatement::Type::Float:
        return QVariant(st.real(column)).toString();
    case SqliteStatement::Type::Blob:
        return QVariant(st.blob(column).toByteArray()).toString();
    case SqliteStatement::Type::Text:
        break;
    }
    const std::u16string_view v = st.text16(column);
    return QString(reinterpret_cast<const QChar*>(v.data()), qsizetype(v.size()));
}

} // namespace

QStringList queries()
{
    QStringList out;
    for (const Table& t : tables())
        out << queryOf(t);
    return out;
}

void forEachMatch(Connection& cn, const QString& text, const Options& options,
                  const std::function<void(const Place&, const QString& value, qsizetype at)>& each)
{
    if (text.isEmpty())
        return;
    const QStringMatcher matcher(text, options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    const Narrowing narrowing = narrowingOf(text, options.matchCase);
    for (const Table& t : tables()) {
        SqliteStatement st(cn, narrowedQueryOf(cn, t, narrowing.kind).toUtf8());
        if (narrowing.kind != Narrowing::None)
            st.bindText(1, narrowing.parameter);
        Place place{QString::fromLatin1(t.kind), QString::fromLatin1(t.table), 0, {}, {}};
        while (st.step()) {
            place.rowid = st.integer(0);
            place.number = valueOf(st, 1);
            for (int c = 0; c < t.columns.size(); ++c) {
                // Only a text that may hold the match is read as a QString.
                const int column = 2 + c;
                const SqliteStatement::Type type = st.type(column);
                if (type == SqliteStatement::Type::Null
                    || (type == SqliteStatement::Type::Text && !narrowing.mayHold(st.text(column))))
                    continue;
                const QString value = valueOf(st, column);
                place.column = t.columns[c];
                for (qsizetype at = matcher.indexIn(value); at >= 0; at = matcher.indexIn(value, at + text.size())) {
                    if (options.wholeWord
                        && ((at > 0 && wordChar(value[at - 1]))
                            || (at + text.size() < value.size() && wordChar(value[at + text.size()]))))
                        continue;
                    each(place, value, at);
                }
            }
        }
    }
}

Found find(Connection& cn, const QString& text, const Options& options, qsizetype most)
{
    Found found;
    forEachMatch(cn, text, options, [&](const Place& p, const QString& value, qsizetype at) {
        ++found.total;
        if (found.hits.size() < most) {
            qsizetype shownAt = 0;
            QString context = contextOf(value, at, text.size(), &shownAt);
            found.hits.append({p.kind, p.table, p.rowid, p.number, p.column, at, std::move(context), shownAt});
        }
    });
    return found;
}

QString countText(const Found& found)
{
    // The window's texts are English; so are their numbers.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    if (found.cut())
        return QStringLiteral("The first %1 matches of %2 are shown.")
            .arg(english.toString(found.hits.size()), english.toString(found.total));
    return QStringLiteral("%1 match(es)").arg(english.toString(found.total));
}

} // namespace AdventureSearch
