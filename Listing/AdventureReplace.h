#pragma once
// Replaces a text across the adventure in two steps: a plan of every change the search's
// matches would make, one per record and column with its text before and after, then the
// writing of the changes the author chose, all in one transaction. No widgets.
//
// In event and status actions only the parts that are no keyword change: a match that touches
// a step's keyword is left as it is (the engine reads the steps, see Engine/ActionSteps.h). A
// change that its column cannot hold (too long, or empty where the column needs a text) is
// planned as refused and never written, as is an event word that the vocabulary does not hold.

#include "Listing/AdventureSearch.h"
#include "Platform/Database/Connection.h"

#include <QList>
#include <QString>

namespace AdventureReplace {

struct Change {
    QString kind;   // as the search names it
    QString table;
    qint64 rowid = 0;
    QString number;
    QString column;
    QString before;
    QString after;
    int replaced = 0; // matches replaced in the text
    int kept = 0;     // matches left because they touch a keyword
    QString refused;  // why the change cannot be made; empty when it can
    // An event's word is played by its vocabulary number: the column that holds it and the
    // number of the new word, written with the text. Empty for every other column.
    QString numberColumn;
    qint64 wordNumber = 0;
};

// One change per record and column that has a match, in the search's order. A column whose
// every match touches a keyword is refused. An empty find text plans nothing. Throws what the
// database layer throws.
QList<Change> plan(Connection& cn, const QString& text, const QString& replacement,
                   const AdventureSearch::Options& options);

// Writes `changes` (refused ones are skipped) in one transaction: either all are written or,
// when any write fails or a record no longer holds its planned text, none, and the failure is
// thrown. Returns how many records changed. No transaction may be open on `cn`.
int apply(Connection& cn, const QList<Change>& changes);

} // namespace AdventureReplace
