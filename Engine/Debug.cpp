/*
 * Builds a text report of the location, conveyable count, turns, score and the leading flags, and
 * shows it either in the story text or in the host's flags window.
 */
#include "Engine/StoryEngine.h"

QString StoryEngine::debugReport() const
{
    QString r = QStringLiteral("DEBUG: Current Location [%1]\r\n").arg(lCurrentLocation)
                + QStringLiteral("DEBUG: Objects Conveyable [%1]\r\n").arg(lConveyable)
                + QStringLiteral("DEBUG: Turns [%1]\r\n").arg(lFlags[FLAG_TURNS])
                + QStringLiteral("DEBUG: Score [%1]\r\n").arg(lFlags[FLAG_SCORE]) + QStringLiteral("\r\n")
                + QStringLiteral("lflags: ");
    // The setting is clamped to 0..FlagCount, so a negative or too-large count cannot read outside
    // lFlags.
    const int count = qBound(0, m_settings.debugFlags, FlagCount);
    for (int i = 0; i < count; ++i)
        r += QStringLiteral("[%1]=%2  ").arg(i).arg(lFlags[i]);
    return r;
}

void StoryEngine::ShowDebugInfo(bool inWindow)
{
    StepRunner::once(QStringLiteral("ShowDebugInfo"), [&] {
        const QString report = debugReport();
        // Outside authoring the window is never used: the report is written into the story text
        // instead.
        if (!inWindow || !m_settings.authoring) {
            WriteText(report);
            return;
        }
        m_host.showFlagsWindow(report);
        // bDebugWindow marks that the flags window was shown; processEvents lets the host draw it.
        bDebugWindow = true;
        m_host.processEvents();
    });
}
