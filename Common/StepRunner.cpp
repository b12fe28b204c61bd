#include "Common/StepRunner.h"

#include "Common/Globals.h"
#include "Engine/Core/QtText.h"
#include "Engine/Core/StepRunner.h"
#include "Platform/Prompts.h"

std::optional<StepRunner::Outcome> StepRunner::ask(const std::exception_ptr& failure)
{
    const auto [number, description] = Core::StepRunner::errorOf(failure);
    switch (ShowError(number, Core::toQString(description), m_procedure)) {
    case Prompts::Retry:
        return std::nullopt;
    case Prompts::Ignore:
        return Outcome::Ignored;
    default:
        m_aborted = true;
        return Outcome::Aborted;
    }
}
