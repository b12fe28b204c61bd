#pragma once
// Walkthroughs kept in the adventure file: a name, the random seed the play ran with, and
// its turns, each with the box answers given during it and the text approved for it. The
// tables are made when the first walkthrough is saved; a file without them is left as it is.
// Failures throw as the database layer does; a walkthrough that cannot be read is a result.

#include "Common/Result.h"
#include "Platform/Database/Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace Walkthrough {

struct Turn {
    QStringList answers; // the box answers given during the turn, in order, as "?" lines
    QString command;     // the line typed; empty for the opening (turn 0)
    QString approved;    // the story text the turn printed, as approved
};

struct Walkthrough {
    qint64 id = 0; // 0 until saved
    QString name;
    quint32 seed = 1;
    QDateTime recorded, approved;
    QList<Turn> turns; // turns[0] is the opening, before anything is typed

    // The number of lines typed.
    int typedTurns() const { return qMax(0, int(turns.size()) - 1); }
};

struct Summary {
    qint64 id = 0;
    QString name;
    quint32 seed = 1;
    QDateTime recorded, approved;
    int typedTurns = 0;
};

namespace Store {

// A column of the two tables, with what it takes.
struct Column {
    QString name;
    bool integer = false;
    qint64 min = 0; // for a number, its range
    qint64 max = 0;
    bool notNull = false;
    QStringList oneOf; // for a text, when not empty, the only texts it takes
};
struct Table {
    QString name;
    QList<Column> columns; // in their order in the table
};
// The walkthroughs' tables as ensureTables makes them: Walkthroughs, then WalkthroughSteps.
const QList<Table>& tables();

// NoTables: the file keeps no walkthroughs; Gone: none of that number; Damaged: its stored
// steps make no walkthrough.
enum class Outcome { Loaded, NoTables, Gone, Damaged };

struct Loaded : Result<Outcome> {
    Walkthrough walkthrough; // when loaded
};

bool hasTables(Connection& cn);
// Why the file's walkthroughs cannot be read, when it names some but their storage is not
// both tables (the steps table missing, or either one a view); empty when they can, or when
// it names none.
QString storageProblem(Connection& cn);
// Makes both tables when they are missing.
void ensureTables(Connection& cn);

// Every walkthrough, by name; none when the file has no walkthrough tables.
QList<Summary> list(Connection& cn);
// One walkthrough with its turns. A walkthrough whose stored steps are damaged is refused
// with the reason; so is one that does not exist.
Loaded load(Connection& cn, qint64 id);
std::optional<qint64> idOf(Connection& cn, const QString& name);

// The reason a name cannot be given to a walkthrough (empty, or taken by another one than
// `except`); empty when it can.
QString nameProblem(Connection& cn, const QString& name, qint64 except = 0);
// Saves a new walkthrough (making the tables when needed) and returns its number. A name that
// nameProblem refuses throws.
qint64 add(Connection& cn, const Walkthrough& walkthrough);
void rename(Connection& cn, qint64 id, const QString& name);
void remove(Connection& cn, qint64 id);
// Takes `text` as the approved text of one turn, and drops the turn's recorded answers at
// the places `dropAnswers` names (counted among that turn's answers, from 0): boxes that no
// longer come.
void approveTurn(Connection& cn, qint64 id, int turn, const QString& text, const QList<qsizetype>& dropAnswers = {});
// Takes today's texts as the approved texts of every turn they cover, and drops the recorded
// answers `dropAnswers` names, each as its turn and its place among that turn's answers.
void approveAll(Connection& cn, qint64 id, const QStringList& texts,
                const QList<std::pair<int, qsizetype>>& dropAnswers = {});

} // namespace Store
} // namespace Walkthrough
