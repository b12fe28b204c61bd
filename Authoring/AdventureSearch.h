#pragma once
// Finds a text in every text of an adventure: location descriptions and exits, objects,
// messages, system messages, event and status entries, vocabulary words and the settings
// (never the password's stored form). No widgets: the find window shows what it returns. It
// changes nothing in the database.

#include "Platform/Database/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace AdventureSearch {

struct Options {
    bool matchCase = false;
    bool wholeWord = false; // no letter, digit or underscore just before or after the match
};

// One match: the record's kind as the catalogue names it, its table and rowid (for opening
// its editor), its number, the column, where in the text the match begins, the text around
// the match on one line, and where in that the match begins (it runs as long as the text
// searched for).
struct Hit {
    QString kind;
    QString table;
    qint64 rowid = 0;
    QString number;
    QString column;
    qsizetype position = 0;
    QString context;
    qsizetype contextPosition = 0;
};

// Where a match is: the record and column, as in a Hit.
struct Place {
    QString kind;
    QString table;
    qint64 rowid = 0;
    QString number;
    QString column;
};

// The most matches a search keeps to show; it counts every one.
inline constexpr qsizetype MostShown = 10000;

struct Found {
    QList<Hit> hits;  // the first matches in stored order, at most the number asked for
    qint64 total = 0; // every match, kept or not

    bool cut() const { return total > hits.size(); }
};

// The searched columns of each table, read whole, in the order the search reads the tables
// (it reads them through SQLite's own API, narrowed to the rows that may hold the text).
QStringList queries();

// Every match in stored order, table by table, counted; the first `most` of them kept. An
// empty text finds nothing. The work grows with the texts' length; the memory only with
// `most`. Throws what the database layer throws.
Found find(Connection& cn, const QString& text, const Options& options, qsizetype most = MostShown);

// Calls `each` for every match in stored order, with its place, the whole text of its column
// and where the match begins; a column's matches come together, first to last.
void forEachMatch(Connection& cn, const QString& text, const Options& options,
                  const std::function<void(const Place&, const QString& value, qsizetype at)>& each);

// The text around [at, at + length) of `text` on one line, as a Hit's context shows it: up
// to 30 characters on each side, "..." where the text goes on, line breaks and tabs as
// blanks. `shownAt` is told where the part begins in it.
QString contextOf(const QString& text, qsizetype at, qsizetype length, qsizetype* shownAt);

// The line that says how many matches there are, and how many of them are shown.
QString countText(const Found& found);

} // namespace AdventureSearch
