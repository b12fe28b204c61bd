#include "Authoring/AdventureSearch.h"

#include <QLocale>
#include <QSqlQuery>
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

QString queryOf(const Table& t)
{
    const QString number = QString::fromLatin1(t.number);
    return QStringLiteral("SELECT rowid, %1, %2 FROM %3 ORDER BY rowid")
        .arg(number.isEmpty() ? QStringLiteral("NULL") : Connection::quoted(number), t.columns.join(QStringLiteral(", ")),
             Connection::quoted(QString::fromLatin1(t.table)));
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
    for (const Table& t : tables()) {
        QSqlQuery q = cn.run(queryOf(t));
        Place place{QString::fromLatin1(t.kind), QString::fromLatin1(t.table), 0, {}, {}};
        while (q.next()) {
            place.rowid = q.value(0).toLongLong();
            place.number = q.value(1).toString();
            for (int c = 0; c < t.columns.size(); ++c) {
                const QVariant v = q.value(2 + c);
                if (v.isNull())
                    continue;
                const QString value = v.toString();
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
