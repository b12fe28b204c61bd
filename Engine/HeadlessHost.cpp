#include "Engine/HeadlessHost.h"

#include "Common/Globals.h"

void HeadlessHost::showSavedGameChooser()
{
    choosersShown << QStringLiteral("Load Game");
    if (choices.empty()) {
        sSavedGameChoice = QStringLiteral("Cancel");
        return;
    }
    sSavedGameChoice = choices.front();
    choices.pop_front();
}
