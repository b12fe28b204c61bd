#pragma once
// Finds a text in every text of an adventure: location descriptions and exits, objects,
// messages, system messages, event and status entries, vocabulary words and the settings
// (never the password's stored form). No widgets: the find window shows what it returns. It
// changes nothing in the database.

#include "Platform/Database/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace AdventureSearch {

struct Options {
    bool matchCase = false;
    bool wholeWord = false; // no letter, digit or underscore just before or after the match
};

// One match: the record's kind as the catalogue names it, its table and rowid (for opening
// its editor), its number, the column, where in the text the match begins, and the text
// around the match on one line.
struct Hit {
    QString kind;
    QString table;
    qint64 rowid = 0;
    QString number;
    QString column;
    qsizetype position = 0;
    QString context;
};

// The statements the search reads the adventure with, in the order they run: each table once.
QStringList queries();

// Every match in stored order, table by table; an empty text finds nothing. The work grows
// with the texts' length. Throws what the database layer throws.
QList<Hit> find(Connection& cn, const QString& text, const Options& options);

} // namespace AdventureSearch
