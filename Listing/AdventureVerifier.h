#pragma once
// Checks an open adventure for dangling references and missing settings, and writes what it
// finds as log lines. No widgets: the verify window and tw-tool both run it. It changes
// nothing in the database.

#include "Platform/Database/Connection.h"

#include <QString>
#include <functional>

namespace AdventureVerify {

struct Hooks {
    std::function<void(const QString& text)> append;  // text to add to the log
    std::function<bool()> yield;                       // between rows; false stops the run
};

// Appends the run's log through `hooks.append`. Failures go to the error box under
// "VerifyAdventure"; a run left there or stopped by `yield` writes no closing lines. Returns
// the warning count, or -1 when the run did not end.
qint32 verify(Connection& cn, const Hooks& hooks);

} // namespace AdventureVerify
