#include "Common/StepRunner.h"

#include "Common/Globals.h"
#include "Platform/Database/VbError.h"
#include "Platform/Prompts.h"

#include <new>

StepRunner::Outcome StepRunner::attempt(const std::function<void()>& step)
{
    if (m_aborted)
        return Outcome::Aborted;
    for (;;) {
        qint32 number = 0;
        QString description;
        try {
            step();
            return Outcome::Done;
        } catch (const VbError& e) {
            number = e.number;
            description = e.description;
        } catch (const std::bad_alloc&) {
            number = VbError::OutOfMemory;
            description = QStringLiteral("Out of memory");
        } catch (const std::exception& e) {
            number = 51;
            description = QStringLiteral("Internal error: %1").arg(QString::fromLocal8Bit(e.what()));
        }
        switch (ShowError(number, description, m_procedure)) {
        case Prompts::Retry:
            continue;
        case Prompts::Ignore:
            return Outcome::Ignored;
        default:
            m_aborted = true;
            return Outcome::Aborted;
        }
    }
}
