#include "Authoring/AdventureSearch.h"

#include "Platform/Database/SqliteStatement.h"

#include <QLocale>
#include <QVariant>
#include <QStringList>
#include <QStringMatcher>

#include <sqlite3.h>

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

// Without match case a search is looked for as its runs of ASCII, in order, in lower case:
// a byte 0xFF (never in UTF-8) stands between two runs where the search has a character
// beyond ASCII, which may be anything in a match. In a run, k and s also stand for the Kelvin
// sign and the long s, the two characters beyond ASCII that fold to ASCII ones.
constexpr char Gap = '\xFF';

// The length of what `utf8` holds at `at` that stands for `lower` (ASCII lower case); 0 if none.
qsizetype foldedAt(QByteArrayView utf8, qsizetype at, char lower)
{
    const char c = utf8[at];
    if ((c >= 'A' && c <= 'Z' ? char(c + 32) : c) == lower)
        return 1;
    const QByteArrayView rest = utf8.sliced(at);
    if (lower == 'k' && rest.startsWith("\xE2\x84\xAA"))
        return 3;
    if (lower == 's' && rest.startsWith("\xC5\xBF"))
        return 2;
    return 0;
}

// Whether `utf8` holds the runs of `folded`, in order.
bool holdsFolded(QByteArrayView utf8, QByteArrayView folded)
{
    qsizetype from = 0;
    for (qsizetype r = 0; r < folded.size();) {
        qsizetype end = folded.indexOf(Gap, r);
        if (end < 0)
            end = folded.size();
        const QByteArrayView run = folded.sliced(r, end - r);
        r = end + 1;
        if (run.isEmpty())
            continue;
        qsizetype found = -1;
        for (qsizetype i = from; i + run.size() <= utf8.size() && found < 0; ++i) {
            qsizetype at = i, j = 0;
            for (qsizetype n; j < run.size() && at < utf8.size() && (n = foldedAt(utf8, at, run[j])) > 0; ++j)
                at += n;
            if (j == run.size())
                found = at;
        }
        if (found < 0)
            return false;
        from = found;
    }
    return true;
}

// How SQL narrows the rows before they are read: its test lets through every row where the
// search itself would find a match (and some where it would not).
struct Narrowing {
    enum Kind { None, Instr, Folded } kind = None;
    // What every text the search matches holds, as its bytes for Instr and its runs of ASCII
    // for Folded: a row's texts without it are passed over unread.
    QByteArray literal;

    static bool holds(Kind kind, QByteArrayView literal, QByteArrayView utf8)
    {
        return kind == Instr ? utf8.indexOf(literal) >= 0 : holdsFolded(utf8, literal);
    }
    bool mayHold(QByteArrayView utf8) const { return holds(kind, literal, utf8); }
};

// SQL's test of a row, tw_may_hold(kind, literal, column...): one call for all the row's
// columns. It reads a text to its end, where LIKE stops at a NUL, and lets a real number
// through: the database layer shows one with more digits than SQL's text of it.
constexpr const char* MayHold = "tw_may_hold";

void mayHoldInSql(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    const auto kind = Narrowing::Kind(sqlite3_value_int(argv[0]));
    const auto* literal = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const QByteArrayView literalBytes(literal, literal ? sqlite3_value_bytes(argv[1]) : 0);
    for (int i = 2; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        if (type == SQLITE_NULL)
            continue;
        const auto* text = type == SQLITE_FLOAT ? nullptr : reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
        if (type == SQLITE_FLOAT
            || (text && Narrowing::holds(kind, literalBytes, QByteArrayView(text, sqlite3_value_bytes(argv[i]))))) {
            sqlite3_result_int(context, 1);
            return;
        }
    }
    sqlite3_result_int(context, 0);
}

// Gives the connection that test, once; false when it cannot have it.
bool givesMayHold(Connection& cn)
{
    auto* db = static_cast<sqlite3*>(cn.sqliteHandle());
    sqlite3_stmt* probe = nullptr;
    const bool there = sqlite3_prepare_v2(db, "SELECT tw_may_hold(1, '')", -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    // Not for the file's own views and triggers to call.
    return there
        || sqlite3_create_function_v2(db, MayHold, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                      nullptr, mayHoldInSql, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

Narrowing narrowingOf(const QString& text, bool matchCase)
{
    // A lone half of a surrogate pair (it has no UTF-8 form for SQL to look for) or the
    // replacement character may stand in a text for bytes that are not UTF-8.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate() || c == QChar::ReplacementCharacter)
            return {};
    }
    if (matchCase)
        return {Narrowing::Instr, text.toUtf8()}; // UTF-8 holds a text's bytes where UTF-16 holds its units
    QByteArray folded;
    bool anyAscii = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            if (!folded.endsWith(Gap))
                folded += Gap;
        } else {
            folded += char(QChar::toLower(u));
            anyAscii = true;
        }
    }
    if (!anyAscii)
        return {};
    return {Narrowing::Folded, folded};
}

// The table's query, of only the rows where the search may find a match.
QString narrowedQueryOf(const Table& t, Narrowing::Kind kind)
{
    if (kind == Narrowing::None)
        return queryOf(t);
    return queryOf(t, QStringLiteral("%1(%2, ?1, %3)")
                          .arg(QLatin1String(MayHold))
                          .arg(int(kind))
                          .arg(t.columns.join(QStringLiteral(", "))));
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
    Narrowing narrowing = narrowingOf(text, options.matchCase);
    // Without SQL's test, every row is read: slower, with the same findings.
    if (narrowing.kind != Narrowing::None && !givesMayHold(cn))
        narrowing = {};
    for (const Table& t : tables()) {
        SqliteStatement st(cn, narrowedQueryOf(t, narrowing.kind).toUtf8());
        if (narrowing.kind != Narrowing::None)
            st.bindText(1, narrowing.literal);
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
