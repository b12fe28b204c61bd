/*
 * Four command-interpreter entry points, each of which throws VbError 51 with its own name on
 * every call. None of them returns to its caller, and their parameters are cast to void.
 */
#include "Engine/StoryEngine.h"

// Not built yet: each of these reports itself and gives no result.

bool StoryEngine::ProcessEvent(QString& sResponse, qint16 iTypeOfRequest)
{
    (void)sResponse;
    (void)iTypeOfRequest;
    throw VbError(51, QStringLiteral("ProcessEvent is not built"));
}

QString StoryEngine::ParseCommand(const QString& sAction, qint16 iWhichWord)
{
    (void)sAction;
    (void)iWhichWord;
    throw VbError(51, QStringLiteral("ParseCommand is not built"));
}

bool StoryEngine::IsActionSingular(const QString& sAction)
{
    (void)sAction;
    throw VbError(51, QStringLiteral("IsActionSingular is not built"));
}

// Although iPos is an out parameter, it is never written, because the throw comes first.
QString StoryEngine::FindEvent(qint16 iWord1, qint16 iWord2, int& iPos) const
{
    (void)iWord1;
    (void)iWord2;
    (void)iPos;
    throw VbError(51, QStringLiteral("FindEvent is not built"));
}
