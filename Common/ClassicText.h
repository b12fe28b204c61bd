#pragma once
// Text helpers of the classic kind.

#include <QString>
#include <QStringView>

// The text without its blanks (spaces) at both ends; tabs and line breaks are kept, as the
// classic Trim does. The view form copies nothing.
inline QStringView trimmedBlanks(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}
inline QString trimBlanks(QStringView text)
{
    return trimmedBlanks(text).toString();
}

// Removes the blanks at the end of the text in place, without copying what stays.
inline void chopTrailingBlanks(QString& text)
{
    qsizetype e = text.size();
    while (e > 0 && text[e - 1] == u' ')
        --e;
    text.truncate(e);
}

// The text with only A to Z lowered, as SQLite's lower() and NOCASE fold it; other letters
// stay as they are.
inline QString asciiLower(QStringView text)
{
    QString out = text.toString();
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return out;
}
