/*
 * Reads exit texts outside play: the direction word, its destination number, and which destination
 * a typed direction reaches. Numbers come from Numbers::readLong, and its VbError becomes no
 * value.
 */
#include "Engine/ExitText.h"

#include "Common/Text.h"
#include "Engine/Numbers.h"

#include <QString>

namespace ExitText {

namespace {

QChar asciiLower(QChar c)
{
    // Only A to Z are lowered, so the fast path does not depend on locale.
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

std::optional<qint32> leadingNumber(QStringView word)
{
    try {
        return Numbers::readLong(word);
    } catch (const VbError&) {
        return std::nullopt;
    }
}

} // namespace

// A word of plain letters is compared in place, since exit texts can hold very many words;
// any other word is lower-cased in full.
bool matchesDirection(QStringView typed, QStringView word)
{
    for (const QChar c : word) {
        // Any character at or above 0x80 sends the whole word through QString::toLower. The typed
        // text is compared as given, so it must already be lower case.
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
    // A single typed character also matches the word's first letter: "n" matches "North", and so
    // does "north" through the loop above.
    return typed.size() == 1 && !word.isEmpty() && typed[0] == asciiLower(word[0]);
}

QStringView direction(QStringView exitText)
{
    const qsizetype blank = exitText.indexOf(u' ');
    // A text with no blank has no direction and returns an empty view.
    return blank < 0 ? QStringView() : trimmedBlanks(exitText.left(blank));
}

std::optional<qint32> destination(QStringView exitText)
{
    const QStringView text = trimmedBlanks(exitText);
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0)
        return std::nullopt;
    // No blank after trimming means no destination; a token that readLong cannot read also yields
    // no value.
    return leadingNumber(destinationWord(trimmedBlanks(text.mid(blank + 1))));
}

std::optional<qint32> destinationFor(QStringView exitText, QStringView typed)
{
    std::optional<qint32> found;
    eachReading(exitText, [&](const Reading& reading) {
        if (!matchesDirection(typed, reading.direction))
            return false;
        const std::optional<qint32> dest = leadingNumber(reading.destination);
        // A negative destination is skipped and the search goes on. The callback returns true once
        // a destination of 0 or more is found.
        if (dest && *dest >= 0)
            found = dest;
        return found.has_value();
    });
    return found;
}

} // namespace ExitText
