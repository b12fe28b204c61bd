/*
 * Builds the debugging report of location, conveyable objects, turns, score and the first flags.
 * It writes the report as game text, or, when a window is asked for while authoring, shows it in
 * the host's flags window and sets bDebugWindow.
 */
#include "Core/StoryEngine.h"

#include <algorithm>

Core::Text StoryEngine::debugReport() const
{
    Core::Text r = Core::Text(u"DEBUG: Current Location [%1]\r\n").arg(lCurrentLocation)
                + Core::Text(u"DEBUG: Objects Conveyable [%1]\r\n").arg(lConveyable)
                + Core::Text(u"DEBUG: Turns [%1]\r\n").arg(lFlags[FLAG_TURNS])
                + Core::Text(u"DEBUG: Score [%1]\r\n").arg(lFlags[FLAG_SCORE]) + Core::Text(u"\r\n")
                + u"lflags: ";
    // A negative setting lists no flags, and one past FlagCount lists them all.
    const int count = std::clamp(m_settings.debugFlags, 0, int(FlagCount));
    for (int i = 0; i < count; ++i)
        r += Core::Text(u"[%1]=%2  ").arg(i).arg(lFlags[i]);
    return r;
}

void StoryEngine::ShowDebugInfo(bool inWindow)
{
    Core::StepRunner::once(m_host, u"ShowDebugInfo", [&] {
        const Core::Text report = debugReport();
        if (!inWindow || !m_settings.authoring) {
            WriteText(report);
            return;
        }
        m_host.showFlagsWindow(report);
        bDebugWindow = true;
        m_host.processEvents();
    });
}
