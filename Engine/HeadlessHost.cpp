#include "Engine/HeadlessHost.h"

#include "Common/Globals.h"

void HeadlessHost::showSavedGameChooser(const QStringList&)
{
    choosersShown << QStringLiteral("Load Game");
    std::optional<QString> answer = QString();
    if (!choices.empty()) {
        answer = choices.front();
        choices.pop_front();
    }
    if (!answer)
        return;
    // The restore waits until the answer is not empty: an empty one would never end it.
    if (answer->isEmpty()) {
        sSavedGameChoice = QStringLiteral("Cancel");
        bSavedGameChosen = false;
        return;
    }
    sSavedGameChoice = *answer;
}
