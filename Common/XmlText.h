#pragma once
// XML 1.0 cannot hold every character an adventure's text can: control characters other than
// tab, line feed and carriage return, a lone half of a surrogate pair, U+FFFE and U+FFFF. The
// writers of XML (a JUnit report, the map's SVG drawing) put each of those in as U+FFFD, the
// mark of a character that cannot be shown; a whole surrogate pair (a character beyond the
// first plane) stays.

#include <QString>

inline QString xmlSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        const bool allowed = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD);
        out += allowed ? c : QChar(QChar::ReplacementCharacter);
    }
    return out;
}
