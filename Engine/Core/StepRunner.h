#pragma once
// The classic error semantics, one step at a time, for the engine core: when a step fails,
// the error box asks; Retry runs that step again, Ignore goes on with the next step, Abort
// leaves the procedure (every later step is skipped). The desktop's StepRunner is this one
// with the program's own error box.

#include "Engine/Core/StoryHost.h"
#include "Engine/Core/Text.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <utility>

namespace Core {

class StepRunner {
public:
    StepRunner(ErrorBox& box, Text procedure) : m_box(&box), m_owned(std::move(procedure)), m_procedure(m_owned) {}
    // A name that outlives the runner (a literal, or the caller's text): it is not copied, so
    // that a procedure whose steps succeed costs no allocation, however long its name.
    template <std::size_t N>
    StepRunner(ErrorBox& box, const char16_t (&procedure)[N]) : m_box(&box), m_procedure(procedure, Size(N - 1))
    {
    }
    StepRunner(ErrorBox& box, TextView procedure) : m_box(&box), m_procedure(procedure) {}
    // The name may be a view of the runner's own text.
    StepRunner(const StepRunner&) = delete;
    StepRunner& operator=(const StepRunner&) = delete;

    enum class Outcome { Done, Ignored, Aborted };

    // Runs the step, asking on failure; after an abort every later step is skipped. The step
    // is called in place, so a step that succeeds costs nothing more than the call.
    template <typename F>
    Outcome attempt(F&& step)
    {
        if (m_aborted)
            return Outcome::Aborted;
        for (;;) {
            std::exception_ptr failure;
            try {
                step();
                return Outcome::Done;
            } catch (const std::exception&) {
                failure = std::current_exception();
            }
            if (const std::optional<Outcome> answered = ask(failure))
                return *answered;
        }
    }

    // False once the procedure has been aborted: the caller returns.
    template <typename F>
    bool run(F&& step)
    {
        return attempt(step) != Outcome::Aborted;
    }

    // A procedure of one step: the body's result, or `fallback` when the step failed and was
    // not retried to success.
    template <typename R, typename F>
    static R once(ErrorBox& box, TextView procedure, R fallback, F&& body)
    {
        R result = fallback;
        StepRunner steps(box, procedure);
        if (steps.attempt([&] { result = body(); }) != Outcome::Done)
            return fallback;
        return result;
    }
    template <typename F>
    static void once(ErrorBox& box, TextView procedure, F&& body)
    {
        StepRunner(box, procedure).attempt(body);
    }
    // The same for a literal name, its length known without counting.
    template <typename R, typename F, std::size_t N>
    static R once(ErrorBox& box, const char16_t (&procedure)[N], R fallback, F&& body)
    {
        return once(box, TextView(procedure, Size(N - 1)), std::move(fallback), std::forward<F>(body));
    }
    template <typename F, std::size_t N>
    static void once(ErrorBox& box, const char16_t (&procedure)[N], F&& body)
    {
        once(box, TextView(procedure, Size(N - 1)), std::forward<F>(body));
    }

    bool aborted() const { return m_aborted; }
    TextView procedure() const { return m_procedure; }

    // The number and description the error box shows for a failure: a VbError's own, 7 for
    // want of memory, 51 "Internal error: ..." for any other exception.
    static std::pair<std::int32_t, Text> errorOf(const std::exception_ptr& failure);

private:
    // Shows the failure in the error box: the outcome it ends with, or nothing for Retry.
    std::optional<Outcome> ask(const std::exception_ptr& failure);

    ErrorBox* m_box;
    Text m_owned;
    TextView m_procedure;
    bool m_aborted = false;
};

} // namespace Core
