/*
 * Reads and writes the walkthrough's answer lines. parseAnswer turns a line beginning with '?'
 * into a BoxAnswer, and answerLine, through buttonLine for buttons, writes one back using the same
 * name table, so written lines read back alike.
 */
#include "Walkthrough/AnswerNotation.h"

#include <QList>
#include <QPair>

namespace Walkthrough {

namespace {
const QList<QPair<QString, Prompts::Answer>>& buttonNames()
{
    static const QList<QPair<QString, Prompts::Answer>> names = {
        {QStringLiteral("yes"), Prompts::Yes},     {QStringLiteral("no"), Prompts::No},
        {QStringLiteral("ok"), Prompts::Ok},       {QStringLiteral("abort"), Prompts::Abort},
        {QStringLiteral("retry"), Prompts::Retry}, {QStringLiteral("ignore"), Prompts::Ignore},
    };
    return names;
}
} // namespace

std::optional<BoxAnswer> parseAnswer(const QString& line)
{
    if (!line.startsWith(u'?'))
        return std::nullopt;
    const qsizetype space = line.indexOf(u' ');
    // The word runs from after '?' to the first space and is lowercased. "?Text  hi" gives the
    // word "text" and the rest " hi".
    const QString word = line.mid(1, space < 0 ? -1 : space - 1).toLower();
    // Everything after the first blank, blanks and all, is the text.
    const QString rest = space < 0 ? QString() : line.mid(space + 1);
    for (const auto& [name, answer] : buttonNames()) {
        if (word == name)
            return BoxAnswer{BoxAnswer::Button, answer, {}};
    }
    // Cancel and text are matched outside the button table.
    if (word == QLatin1String("cancel"))
        return BoxAnswer{BoxAnswer::Cancel, Prompts::Cancel, {}};
    if (word == QLatin1String("text"))
        return BoxAnswer{BoxAnswer::Text, Prompts::Ok, rest};
    if (word == QLatin1String("choose"))
        return BoxAnswer{BoxAnswer::Choose, Prompts::Ok, rest};
    return std::nullopt;
}

QString buttonLine(Prompts::Answer answer)
{
    if (answer == Prompts::Cancel)
        return QStringLiteral("?cancel");
    for (const auto& [name, a] : buttonNames()) {
        if (a == answer)
            return u'?' + name;
    }
    // Any answer not in the table and not Cancel is written as "?ok".
    return QStringLiteral("?ok");
}

QString answerLine(const BoxAnswer& answer)
{
    switch (answer.kind) {
    case BoxAnswer::Button: return buttonLine(answer.button);
    case BoxAnswer::Cancel: return QStringLiteral("?cancel");
    case BoxAnswer::Text: return QStringLiteral("?text ") + answer.text;
    case BoxAnswer::Choose:
        // An empty choice is written bare; parseAnswer reads "?choose" back with an empty rest.
        return answer.text.isEmpty() ? QStringLiteral("?choose") : QStringLiteral("?choose ") + answer.text;
    }
    return QString();
}

} // namespace Walkthrough
