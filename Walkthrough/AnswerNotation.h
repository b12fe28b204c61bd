#pragma once
// The notation of a box answer in a script of typed lines: a line that begins with "?"
// answers the next box instead of being typed. ?yes ?no ?ok ?cancel ?abort ?retry ?ignore
// answer a message box (?cancel also cancels an input box), "?text SOME TEXT" fills an input
// box, "?choose NAME" picks a saved game in the chooser and "?choose" alone closes it.

#include "Platform/Prompts.h"

#include <QString>
#include <optional>

namespace Walkthrough {

struct BoxAnswer {
    enum Kind { Button, Cancel, Text, Choose } kind = Button;
    Prompts::Answer button = Prompts::Ok; // for Button
    QString text;                         // for Text, and Choose (empty: no choice)

    bool operator==(const BoxAnswer&) const = default;
};

// The answer a "?" line names; none when the line names no answer.
std::optional<BoxAnswer> parseAnswer(const QString& line);
// The line that names `answer`; parseAnswer gives it back unchanged.
QString answerLine(const BoxAnswer& answer);
// The answer a message box was given, as a line.
QString buttonLine(Prompts::Answer answer);

} // namespace Walkthrough
