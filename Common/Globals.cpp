#include "Common/Globals.h"

#include "Platform/Prompts.h"

QString sSavedGameChoice;
bool bSavedGameChosen = false;

short ShowError(const qint32& number, const QString& description, const QString& procedure)
{
    const QString text = QStringLiteral("Error: [") + QString::number(number) + QStringLiteral("]  ") + description
                         + QStringLiteral("  [") + procedure + QStringLiteral("]");
    const Prompts::Answer a =
        Prompts::msgBox(text, Prompts::Buttons::AbortRetryIgnore, Prompts::Icon::Critical, QStringLiteral("Error"), 1);
    return (a == Prompts::Retry || a == Prompts::Ignore) ? short(a) : short(Prompts::Abort);
}

QString ReplaceString(QString text, const QString& find, const QString& replacement, const bool& matchCase)
{
    if (find.isEmpty())
        return text;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Built in one pass: the search goes on after each occurrence in the original text,
    // which is the first character after the inserted replacement.
    QString out;
    qsizetype start = 0;
    for (qsizetype p; (p = text.indexOf(find, start, cs)) >= 0; start = p + find.size()) {
        out += QStringView(text).mid(start, p - start);
        out += replacement;
    }
    out += QStringView(text).mid(start);
    return out;
}
