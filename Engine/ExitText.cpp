#include "Engine/ExitText.h"

#include "Common/Text.h"
#include "Engine/Numbers.h"

#include <QString>

namespace ExitText {

namespace {

QChar asciiLower(QChar c)
{
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

bool matchesDirection(QStringView typed, QStringView word)
{
    for (const QChar c : word) {
        if (c.unicode() >= 0x80) {
            const QString lower = word.toString().toLower();
            return typed == lower || typed == QStringView(lower).left(1);
        }
    }
    if (typed.size() == word.size()) {
        qsizetype i = 0;
        while (i < word.size() && typed[i] == asciiLower(word[i]))
            ++i;
        if (i == word.size())
            return true;
    }
    return typed.size() == 1 && !word.isEmpty() && typed[0] == asciiLower(word[0]);
}

std::optional<qint32> leadingNumber(QStringView rest)
{
    try {
        const qsizetype next = rest.indexOf(u' ');
        return Numbers::readLong(rest.size() > 1 && next >= 0 ? rest.left(next) : rest);
    } catch (const VbError&) {
        return std::nullopt;
    }
}

} // namespace

QStringView direction(QStringView exitText)
{
    const qsizetype blank = exitText.indexOf(u' ');
    return blank < 0 ? QStringView() : trimmedBlanks(exitText.left(blank));
}

std::optional<qint32> destination(QStringView exitText)
{
    const QStringView text = trimmedBlanks(exitText);
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0)
        return std::nullopt;
    return leadingNumber(trimmedBlanks(text.mid(blank + 1)));
}

std::optional<qint32> destinationFor(QStringView exitText, QStringView typed)
{
    qsizetype from = 0, to = exitText.size();
    while (from < to) {
        const qsizetype blank = exitText.indexOf(u' ', from);
        if (blank < 0 || blank >= to)
            break;
        qsizetype restFrom = blank + 1, restTo = to;
        while (restFrom < restTo && exitText[restFrom] == u' ')
            ++restFrom;
        while (restTo > restFrom && exitText[restTo - 1] == u' ')
            --restTo;
        if (matchesDirection(typed, exitText.mid(from, blank - from))) {
            const std::optional<qint32> dest = leadingNumber(exitText.mid(restFrom, restTo - restFrom));
            if (dest && *dest >= 0)
                return dest;
        }
        from = restFrom;
        to = restTo;
    }
    return std::nullopt;
}

} // namespace ExitText
