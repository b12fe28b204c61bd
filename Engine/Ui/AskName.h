#pragma once
// Asks the author for a walkthrough's name until it is one that can be given: a name that is
// empty or taken gets a box saying so and the question again.

#include "Platform/Database/Connection.h"

#include <QString>
#include <optional>

namespace Walkthrough {

struct NameQuestion {
    QString prompt;    // the input box's text
    QString title;     // the title of it and of the refusal box
    QString procedure; // the error box's procedure when the check fails
    QString name{};    // the name offered at first
    qint64 except = 0; // the walkthrough being renamed, whose own name is no clash
};

// The name; none when the author cancels, or the check failed and its error box was left.
std::optional<QString> askName(Connection& cn, const NameQuestion& question);

} // namespace Walkthrough
