#pragma once
// Checks that catch what the verifier cannot: vocabulary words the game never matches because
// of their case, events that an exit always wins over, events that an earlier event with the
// same words always ends the walk before, records nothing reaches or uses, action
// keywords the interpreter does not know, flags used one way only, flags the engine itself
// changes every turn, and numbers that name no record. Action and exit texts are read as the engine reads them. No widgets: the verify
// window and tw-tool both run it; it changes nothing in the database.

#include "Listing/AdventureVerifier.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace FurtherChecks {

// One finding: its log line (without the line break), and the record it names, as its
// table and rowid, so that a window can open that record's editor.
struct Finding {
    QString table;
    qint64 rowid = 0;
    QString text;
};

// The statements the checks read the adventure with, in the order they run: each table once.
const QStringList& queries();

// The section's heading, written after the verifier's total.
QString heading();

// Appends the section through `hooks.append`: the heading, one line per finding and the
// section's own total. Failures go to the error box under "FurtherChecks"; a run left there
// or stopped by `hooks.yield` writes no total. Returns the number of findings, or -1 when the
// run did not end; `findings`, when given, receives them in the order written, each one just
// before its line is appended.
qint32 check(Connection& cn, const AdventureVerify::Hooks& hooks, QList<Finding>* findings = nullptr);

// The verifier's log followed by this section, as the verify window and tw-tool show it.
// Returns the further findings' count, or -1 when either run did not end.
qint32 verifyAll(Connection& cn, const AdventureVerify::Hooks& hooks, QList<Finding>* findings = nullptr);

} // namespace FurtherChecks
