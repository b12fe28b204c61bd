/*
 * Reads a colour number from text, and turns a failed step's exception into an error number and
 * description. The step runner's error box then shows that error, and its answer decides whether
 * the step is retried, ignored or abandoned.
 */
#include "Core/ErrorSteps.h"

#include "Core/VbError.h"

#include <limits>
#include <new>

namespace Core {

Colour Colour::ofText(TextView text)
{
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw VbError::typeMismatch();
    // " 70000 " is read after trimming; 3000000000 reads as a number but is past 32 bits, so it
    // overflows.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw VbError::overflow();
    return Colour{std::int32_t(v)};
}

std::pair<std::int32_t, Text> StepRunner::errorOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const VbError& e) {
        return {e.number, e.description};
    } catch (const std::bad_alloc&) {
        return {VbError::OutOfMemory, Text(u"Out of memory")};
    } catch (const std::exception& e) {
        // Any other standard exception becomes error 51 with its own message.
        return {51, Text(u"Internal error: ") + Text::fromUtf8(e.what())};
    }
}

std::optional<StepRunner::Outcome> StepRunner::ask(const std::exception_ptr& failure)
{
    const auto [number, description] = errorOf(failure);
    // Retry yields no outcome; any answer but Retry or Ignore aborts and marks the runner aborted.
    switch (m_box->showError(number, description, Text(m_procedure))) {
    case Retry:
        return std::nullopt;
    case Ignore:
        return Outcome::Ignored;
    default:
        m_aborted = true;
        return Outcome::Aborted;
    }
}

} // namespace Core
