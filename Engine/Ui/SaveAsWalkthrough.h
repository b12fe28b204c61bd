#pragma once
// Stores a script of typed lines and "?" answers as a walkthrough of an adventure: the name
// asked, the script played from the adventure's start, and the play stored. Shared by the
// windows that have a script to offer (the solution window, the explore window).

#include "Platform/Database/Connection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Walkthrough {

struct ScriptToSave {
    QStringList script; // typed lines and "?" answers, as Walkthrough::record takes them
    quint32 seed = 1;
    QString title;      // the boxes' title
    QString procedure;  // the error box's procedure when a store fails
    QString what;       // what the script is, in the box that says it could not be played ("solution")
    QString name{};     // the name offered at first
    QStringList openingAnswers{}; // "?" answers to the boxes the opening asks
};

// Asks the name, records the script played from `file` and stores it through `cn`. A play
// that fails says why in a box and stores nothing; warnings of a stored play are named in a
// box. `busy` is told while the script plays. The name it was stored under; none when nothing
// was stored (the name cancelled, the play refused, the store failed).
std::optional<QString> saveAsWalkthrough(Connection& cn, const QString& file, const ScriptToSave& save,
                                         const std::function<void(bool)>& busy = {});

} // namespace Walkthrough
