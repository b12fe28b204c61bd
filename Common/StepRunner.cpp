/*
 * Ties the core's step runner to the desktop's ShowError box. Every StepRunner shares one box,
 * made on first use, and passes its procedure name converted to the core's text.
 */
#include "Common/StepRunner.h"

#include "Common/Globals.h"
#include "Platform/QtText.h"

namespace {

// The program's error box, as the core's step runner asks it.
class DesktopErrorBox : public Core::ErrorBox {
public:
    Core::Answer showError(std::int32_t number, const Core::Text& description, const Core::Text& procedure) override
    {
        return Core::Answer(ShowError(number, Core::toQString(description), Core::toQString(procedure)));
    }
};

Core::ErrorBox& desktopErrorBox()
{
    static DesktopErrorBox box;
    return box;
}

} // namespace

StepRunner::StepRunner(const QString& procedure) : Core::StepRunner(desktopErrorBox(), Core::fromQString(procedure))
{
}
