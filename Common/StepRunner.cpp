#include "Common/StepRunner.h"

#include "Common/Globals.h"
#include "Platform/Database/VbError.h"
#include "Platform/Prompts.h"

#include <new>

std::optional<StepRunner::Outcome> StepRunner::ask(const std::exception_ptr& failure)
{
    qint32 number = 0;
    QString description;
    try {
        std::rethrow_exception(failure);
    } catch (const VbError& e) {
        number = e.number;
        description = descriptionOf(e);
    } catch (const std::bad_alloc&) {
        number = VbError::OutOfMemory;
        description = QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        number = 51;
        description = QStringLiteral("Internal error: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    switch (ShowError(number, description, m_procedure)) {
    case Prompts::Retry:
        return std::nullopt;
    case Prompts::Ignore:
        return Outcome::Ignored;
    default:
        m_aborted = true;
        return Outcome::Aborted;
    }
}
